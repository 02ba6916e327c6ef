/*
 * Takes a results screen from match totals to payment: SetContent stores the totals and numbers
 * the showing, AdsReward asks for a video, and GetDelayedX2 pays after it was watched. The showing
 * counter ties these steps together, since a reward is compared with it before coins move.
 * Counting runs in coroutines, which SetContent and AdsReward stop before they write to the
 * widgets, so an old count cannot overwrite new numbers. Derived screens hook in through the
 * virtual SetContent and SetPopupDifferentData.
 */
#include "screens/UIBaseGO.h"

#include <cmath>
#include <cstdio>

#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "screens/UISurvivorUpgradePanel.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(UIBaseGO);

namespace {
// Floors first because %.0f alone rounds to nearest: 6.67 has to show as 6, not 7, so a rising
// count does not run ahead of its value.
std::string Floor(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", std::floor(value));
    return text;
}
}  // namespace

void UIBaseGO::Fields(engine::FieldVisitor& v) {
    v.Field("popUpName", popUpName);
    v.Field("coinsCountText", coinsCountText);
    v.Field("timeText", timeText);
    v.Field("multiplierImageObj", multiplierImageObj);
    v.Field("buttonOk", buttonOk);
    v.Field("buttonX2", buttonX2);
}

// Earlier listeners go first, because Show binds again at each opening and a second copy would run
// the action twice per press.
void UIBaseGO::SetButtonListener(engine::Button* button, std::function<void()> call) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(call));
}

void UIBaseGO::PlaceOk(engine::Button* ok, float x) {
    if (!ok) return;
    if (engine::RectTransform* rect = engine::RectTransformOf(ok->gameObject()))
        rect->SetAnchoredPosition({x, 0});
}

void UIBaseGO::Show() {
    gameObject().SetActive(true);
    SetButtonListener(buttonOk.get(), [this] { ExitToMenu(); });
    SetButtonListener(buttonX2.get(), [this] { AdsReward(); });
}

void UIBaseGO::Hide() {
    gameObject().SetActive(false);
}

// Integer division picks the ten-second bucket: 47 gives "40-50", 50 already gives "50-60", and a
// negative time counts as 0.
std::string UIBaseGO::TimeInSeconds(int time) {
    const int bucket = std::max(time, 0) / 10 * 10;
    return std::to_string(bucket) + "-" + std::to_string(bucket + 10);
}

std::string UIBaseGO::FormatTime(int time) {
    const int t = std::max(time, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
    return text;
}

// Reads currentTime, so SetContent stores it before calling. A match of 19 seconds holds back the
// interstitial counter, one of 20 does not.
void UIBaseGO::CheckShortGame() const {
    if (currentTime < kShortGameSeconds)
        if (AdsManager* ads = AdsManager::instance) ads->DecreaseInterstitialCounter();
}

void UIBaseGO::SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) {
    StopAllCoroutines();
    ++showing;
    shownCoins = newcoins;
    shownVexlings = newVexlings;
    shownExperience = exp;
    shownScore = score;
    shownTime = time;
    currentCoins = newcoins;
    currentTime = time;
    CheckShortGame();
    if (engine::GameObject* badge = multiplierImageObj.get()) badge->SetActive(false);
    if (engine::Button* x2 = buttonX2.get()) {
        x2->gameObject().SetActive(true);
        x2->interactable = true;
    }
    // Brings the button back from position 0, where an earlier doubling may have left it.
    PlaceOk(buttonOk.get(), kOkBesideX2);
    SetPopupDifferentData();
    if (engine::Text* text = timeText.get()) text->text = FormatTime(time);
}

void UIBaseGO::SetPopupDifferentData() {
    if (engine::Text* title = popUpName.get(); title && LanguageManager::instance)
        title->font = LanguageManager::instance->currentLanguage().font;
}

engine::Routine UIBaseGO::AnimateText(engine::Ref<engine::Text> text, double current, double target,
                                      double delay, bool hideMultiplierImage) {
    if (engine::Text* t = text.get()) t->text = Floor(current);
    co_await engine::WaitForSecondsRealtime{delay};
    const double delta = target - current;
    // Each step is computed from the start value: 0 to 100 shows 6, then 13, and ends after 15
    // steps, 0.75 seconds after the delay.
    for (int i = 1; i <= kCountSteps; ++i) {
        if (engine::Text* t = text.get()) t->text = Floor(current + delta / kCountSteps * i);
        co_await engine::WaitForSecondsRealtime{kCountStepSeconds};
    }
    // The last step can land a fraction below the target through rounding and floor to one less,
    // so the exact target is written.
    if (engine::Text* t = text.get()) t->text = Floor(target);
    if (hideMultiplierImage)
        if (engine::GameObject* badge = multiplierImageObj.get()) badge->SetActive(false);
}

void UIBaseGO::AdsReward() {
    engine::Button* x2 = buttonX2.get();
    if (!x2 || !x2->interactable) return;  // pressed already in this showing
    StopAllCoroutines();
    x2->interactable = false;
    // The count just stopped may have left a partial number on screen.
    if (engine::Text* coins = coinsCountText.get()) coins->text = Floor(currentCoins);
    AdsManager* ads = AdsManager::instance;
    if (!ads) return;
    const int requestedIn = showing;
    const double coins = currentCoins;  // what this video pays for, fixed at the request
    ads->ShowRewardedVideo(kVideoPlacement, *this, [this, requestedIn, coins] {
        if (requestedIn != showing) {
            engine::Log::Warning("Results: a doubling for an earlier match arrived late; dropped");
            return;
        }
        if (gameObject().activeInHierarchy()) StartCoroutine(GetDelayedX2(coins));
    });
}

// For 120 coins, RefreshMoney receives 120 and the text counts from 120 to 240. The showing is
// compared again after the wait, before anything is paid.
engine::Routine UIBaseGO::GetDelayedX2(double coins) {
    const int paidIn = showing;
    co_await engine::WaitForSecondsRealtime{kRewardDelay};
    if (paidIn != showing) co_return;
    if (engine::Button* x2 = buttonX2.get()) x2->gameObject().SetActive(false);
    PlaceOk(buttonOk.get(), 0);
    if (DataLoader* data = DataLoader::Instance()) data->RefreshMoney(coins, true);
    if (engine::GameObject* badge = multiplierImageObj.get()) badge->SetActive(true);
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->SetRandomVideo();
    if (AdsManager* ads = AdsManager::instance) ads->DecreaseInterstitialCounter();
    AnalyticsManager::LogEvent(GetX2EventName());
    co_await AnimateText(coinsCountText, coins, 2 * coins, 0, true);
}

void UIBaseGO::ExitToMenu() {
    GameGui* menu = DataLoader::gui.get();
    Hide();
    if (!menu) return;
    menu->MainMenu();
    menu->ChangeAnimationState("MainMenu");
    menu->TryToShowInterstirial();
}
