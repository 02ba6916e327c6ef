/*
 * Fills the results of a normal or tutorial match on top of the base screen. SetContent lets the
 * base reset the widgets, then parks the three totals in pendingCounts_; StartCountUp consumes
 * them at once if the screen is active, otherwise OnEnable does so later. The title is set on the
 * way, because the base SetContent calls the overridden SetPopupDifferentData.
 */
#include "screens/UIGamePlayGO.h"

#include <utility>

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(UIGamePlayGO);

namespace {
bool TutorialMatch() {
    return GameManager::instance && GameManager::instance->isTutorialNow;
}
// Gives an empty string without a language manager, so callers need no check of their own.
std::string Localized(LanguageKeysEnum key) {
    return LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(key) : std::string{};
}
}  // namespace

void UIGamePlayGO::Fields(engine::FieldVisitor& v) {
    UIBaseGO::Fields(v);
    v.Field("expCountText", expCountText);
    v.Field("vexlingsCountText", vexlingsCountText);
    v.Field("scoreText", scoreText);
}

void UIGamePlayGO::OnEnable() {
    StartCountUp();
}

void UIGamePlayGO::StartCountUp() {
    if (!pendingCounts_ || !gameObject().activeInHierarchy()) return;
    // The exchange empties pendingCounts_, so enabling the screen again does not replay a count
    // that has already started.
    const Counts counts = *std::exchange(pendingCounts_, std::nullopt);
    StartCoroutine(AnimateText(coinsCountText, 0, counts.coins, kCountDelay, false));
    StartCoroutine(AnimateText(expCountText, 0, counts.experience, kCountDelay, false));
    StartCoroutine(AnimateText(vexlingsCountText, 0, counts.vexlings, kCountDelay, false));
}

void UIGamePlayGO::SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) {
    // Has to come first: it stops running coroutines and shows the x2 button, which would undo the
    // count-up and the tutorial layout below.
    UIBaseGO::SetContent(newcoins, newVexlings, exp, score, time);
    pendingCounts_ = Counts{newcoins, exp, newVexlings};
    StartCountUp();
    const std::string bucket = TimeInSeconds(time);
    engine::Log::Info("PlayTime: " + bucket);
    if (TutorialMatch()) {
        // A tutorial match offers no doubling, so the OK button takes position 0.
        if (engine::Button* x2 = buttonX2.get()) x2->gameObject().SetActive(false);
        PlaceOk(buttonOk.get(), 0);
        AnalyticsManager::LogEvent("TutorialComleted", {{"TimeInSeconds", bucket}});
    } else {
        char coins[64];
        // Prints whole amounts of up to 15 digits plainly, 1234567 as "1234567", where
        // std::to_string would append six decimals.
        std::snprintf(coins, sizeof coins, "%.15g", newcoins);
        AnalyticsManager::LogEvent("GameOver", {{"TimeInSeconds", bucket},
                                                {"Coins", coins},
                                                {"Experience", std::to_string(exp)},
                                                {"NewVexlings", std::to_string(newVexlings)},
                                                {"Score", std::to_string(score)}});
        if (SoundManager* sound = SoundManager::Instance) {
            sound->soundVolume = kGameOverEffectsVolume;
            sound->PlaySound(sound->gameOverSound, 1.0f);
        }
    }
    if (engine::Text* text = scoreText.get()) {
        text->text = Localized(LanguageKeysEnum::Score) + ": " + std::to_string(score);
        if (LanguageManager::instance) text->font = LanguageManager::instance->currentLanguage().font;
    }
    // The game-over popup is the screen's parent.
    if (engine::Transform* parent = transform().parent())
        if (engine::RectTransform* popup = engine::RectTransformOf(parent->gameObject()))
            popup->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, kPopupHeight);
}

// The base sets the font for the current language; the text and size chosen here depend on whether
// this was the tutorial match.
void UIGamePlayGO::SetPopupDifferentData() {
    UIBaseGO::SetPopupDifferentData();
    engine::Text* title = popUpName.get();
    if (!title) return;
    const bool tutorial = TutorialMatch();
    title->text = Localized(tutorial ? LanguageKeysEnum::Tutorial_Completed : LanguageKeysEnum::Game_over);
    title->fontSize = tutorial ? kTutorialTitleSize : kTitleSize;
}
