// UIRateUs: the star-rating prompt. The player taps a star (all stars up to it light up), then
// submits: more than three stars open the game's page in the store; the prompt closes either way.
// Submitting is impossible before a star was tapped.
#pragma once

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

class UIRateUs : public engine::Component {
public:
    static inline UIRateUs* instance = nullptr;
    static constexpr int kStoreFromStars = 4;

    std::vector<engine::Ref<engine::Button>> starButtons;
    engine::Ref<engine::Button> submit, buttonCancel;
    engine::Sprite starActive, starInactive, submitActive;
    // The game's page in the platform's store.
    std::string storeUrl = "https://play.example.invalid/store/apps/zombie-vexlings";
    int activeStarsCount = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Fields(engine::FieldVisitor& v) override;

    void Show();
    void SetStars(int count);
    void OnSubmit();
    void OnCancel();
};
