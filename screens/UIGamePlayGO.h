// UIGamePlayGO: the results screen after a normal match (and after the tutorial match): coins,
// experience and survivors freed count up together, and the score is shown.
#pragma once

#include <optional>

#include "screens/UIBaseGO.h"

class UIGamePlayGO : public UIBaseGO {
public:
    static constexpr float kPopupHeight = 1100;
    static constexpr int kTitleSize = 100, kTutorialTitleSize = 75;
    static constexpr float kGameOverEffectsVolume = 0.15f;

    engine::Ref<engine::Text> expCountText, vexlingsCountText, scoreText;

    void Fields(engine::FieldVisitor& v) override;
    // The numbers count up while the screen is seen: at once when it is open, else as soon as its
    // popup opens (the results are filled before the menu shows the popup).
    void SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) override;
    void SetPopupDifferentData() override;
    void OnEnable() override;

private:
    struct Counts {
        double coins = 0;
        int experience = 0;
        int vexlings = 0;
    };
    void StartCountUp();

    std::optional<Counts> pendingCounts_;
};
