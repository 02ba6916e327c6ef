// FloatingTextUI: a rising, fading amount on an interface widget. Every frame the text climbs 160
// units a second while the text and its coin image fade over one second; once the text is fully
// transparent the object destroys itself.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class FloatingTextUI : public engine::Component {
public:
    static constexpr float kRiseSpeed = 160.0f;  // interface units per second

    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> coinImage;
    engine::Color color = engine::Color::white();

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;
};
