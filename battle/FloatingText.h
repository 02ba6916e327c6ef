// FloatingText: a rising, fading amount over the battlefield (coins picked up, money box payouts).
// Made from the game mode controller's floatingTextTemplate. When it first ticks it plays its sound,
// lifts its text 1.5 units above the object and tilts it towards the camera; then it rises 3 units a
// second while the text and the coin fade over one second, and destroys itself once the text is
// fully transparent.
#pragma once

#include <string>

#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/TextMesh.h"

class FloatingText : public engine::Component {
public:
    static constexpr float kTextLift = 1.5f;   // units above the object
    static constexpr float kTextTilt = 57.0f;  // degrees about x, towards the camera
    static constexpr float kRiseSpeed = 3.0f;  // units per second

    // --- settings ---
    engine::Ref<engine::TextMesh> textMesh;
    engine::Ref<engine::Renderer> coinSprite;  // the coin picture beside the amount
    engine::AudioClip appearanceSound;
    engine::Color color = engine::Color::white();  // the text's colour as it fades (taken at start)

    const std::string& text() const { return text_; }
    // The pickup that created it: the amount to show.
    void SetText(std::string text);

    void Start() override;
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    std::string text_;
};
