// VideoMultiplier: the money multiplier widget of the main menu. It shows the time one video adds,
// the bonus percentage (the arena league's, plus 100 while a multiplier runs), and its video button
// (placement 9) adds six hours of x2 (or of the multiplier already running). The time left and the
// red dot are driven by the idle income manager's countdown. The percentage follows the player's
// arena league as it changes.
#pragma once

#include <string>
#include <string_view>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/Text.h"

class VideoMultiplier : public engine::Component {
public:
    static constexpr int kVideoPlacement = 9;
    static constexpr int kVideoMultiplier = 2;  // what a video sets while none runs
    static constexpr double kRewardWait = 0.5;  // real seconds between the video and the reward
    static constexpr std::string_view kRewardRoutine = "MultiplierReward";
    static constexpr std::string_view kPopInRoutine = "PopIn";

    // --- widgets (scene) ---
    engine::Ref<engine::Text> staticTimeText;  // "+06:00:00"
    engine::Ref<engine::Text> bonusPercentageText;
    engine::Ref<engine::Text> menuBonusPercentageText;
    engine::Ref<engine::Text> menuTimeLeftText;
    engine::Ref<engine::Text> popupTimeLeftText;
    engine::Ref<engine::GameObject> redCircle;  // notification dot: no multiplier runs
    engine::Ref<engine::Image> imageRewardButton;
    engine::Ref<engine::Image> imageRewardVideo;
    engine::Ref<engine::ParticleSystem> rewardFx;
    engine::Ref<engine::Button> rewardButton;  // the video button: Reward

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Fields(engine::FieldVisitor& v) override;

    // Both percentage texts: "+" + the whole part of (arena bonus - 1) x 100, + 100 while x2 or more.
    void UpdatePercentage();
    // The video button: asks for a placement-9 video; a watched one adds multiplier time.
    void Reward();

private:
    engine::Routine GrantReward();
    int rewardListener_ = 0;
    engine::Connection leaguePlaced_;  // the arena league's bonus changes the percentage
};
