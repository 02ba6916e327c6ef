// CheckTouch: the chest-tap screen in front of the first run of each program start and in front of
// each game over. Taps fill a bar that drains every physics tick; at 0.2 an interstitial shows, at
// 0.6 a rewarded video pays a few coins and the screen closes a second later, running what the
// caller wanted next.
//
// A player who taps too slowly for the bar to ever reach 0.6 would be stuck here for good: after
// kMaxSeconds of real time the screen closes anyway (without the reward). The reward is paid into
// the player's coins (the record); the old preference "COINS" it once went to is read by nothing.
#pragma once

#include <functional>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Slider.h"

class CheckTouch : public engine::Component {
public:
    static inline CheckTouch* instance = nullptr;
    static constexpr const char* kTemplate = "ui/CheckTouch";
    static constexpr float kDrainPerTick = 0.005f;
    static constexpr float kPerTap = 0.1f;
    static constexpr float kAdAt = 0.2f;
    static constexpr float kGetAt = 0.6f;
    static constexpr float kCloseDelay = 1.0f;
    static constexpr double kMaxSeconds = 8.0;  // real seconds before the screen lets the player go
    static constexpr double kRewardCoins = 50;
    static constexpr int kPlacement = 0;
    static constexpr const char* kCloseCall = "Close";

    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Button> tapButton;
    bool isGet = false, isAd = false, isDone = true;

    // Shows the screen (creating it from its template the first time) and runs `action` when it closes.
    static void Show(std::function<void()> action);

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    void TouchCheck();
    void CheckValue();
    void Close();

private:
    void SetBar(float value);
    float bar() const;

    std::function<void()> action_;
    double shownAt_ = 0;
    float value_ = 0;  // the bar's value when there is no slider widget
};
