// UIBaseGO: the common results screen of the game-over popup (the play-mode and arena screens
// derive from it). The results popup controller calls Show, then SetContent with the match totals;
// the screen counts them up (in real time), offers to double the coins for a rewarded video
// (placement 4) and leads back to the main menu.
//
// The doubling pays once per showing: the x2 button is disabled on its first press, the reward is
// tied to the showing it was requested in (a later SetContent for another match drops it), and the
// coins paid are those recorded at the request.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

class UIBaseGO : public engine::Component {
public:
    static constexpr int kVideoPlacement = 4;
    static constexpr int kShortGameSeconds = 20;
    static constexpr int kCountSteps = 15;
    static constexpr double kCountStepSeconds = 0.05;
    static constexpr double kCountDelay = 1.5;
    static constexpr double kRewardDelay = 0.5;
    static constexpr float kOkBesideX2 = -200;

    // --- widgets (layout) ---
    engine::Ref<engine::Text> popUpName, coinsCountText, timeText;
    engine::Ref<engine::GameObject> multiplierImageObj;
    engine::Ref<engine::Button> buttonOk, buttonX2;

    // --- state ---
    double currentCoins = 0;
    int currentTime = 0;
    // What the last SetContent handed over.
    double shownCoins = 0;
    int shownVexlings = 0;
    int shownExperience = 0;
    std::int64_t shownScore = 0;
    int shownTime = 0;
    int showing = 0;  // counts the showings; a reward of an older one is dropped

    void Fields(engine::FieldVisitor& v) override;

    virtual std::string GetX2EventName() const { return "GameOverReward"; }
    virtual void SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time);
    virtual void SetPopupDifferentData();

    void Show();
    void Hide();
    void AdsReward();
    void ExitToMenu();
    void CheckShortGame() const;

    static std::string TimeInSeconds(int time);
    static std::string FormatTime(int time);

protected:
    engine::Routine AnimateText(engine::Ref<engine::Text> text, double current, double target, double delay,
                                bool hideMultiplierImage);
    engine::Routine GetDelayedX2(double coins);
    static void SetButtonListener(engine::Button* button, std::function<void()> call);
    static void PlaceOk(engine::Button* ok, float x);
};
