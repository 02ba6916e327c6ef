/*
 * Fills the results popup in two passes: SetContent starts the coin count-up, sizes the popup
 * around it and reports the match to analytics, while SetPopupDifferentData writes the texts and
 * the cup. Both run the UIBaseGO version first and then read the outcome from ArenaManager, so the
 * match must be booked there before either is called. Without an ArenaManager the screen shows a
 * lost match in arena 1 with zero rating and bonus.
 */
#include "arena/UIArenaGO.h"

#include <cstdlib>

#include "arena/ArenaManager.h"
#include "data/DataLoader.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"
#include "engine/Transform.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(UIArenaGO);

namespace {

// Gives an empty string while there is no LanguageManager, so callers can join the result to other
// text without a check.
std::string Localized(LanguageKeysEnum key) {
    return LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(key) : std::string{};
}

void UseCurrentFont(engine::Text& text) {
    if (LanguageManager::instance) text.font = LanguageManager::instance->currentLanguage().font;
}

}  // namespace

void UIArenaGO::Fields(engine::FieldVisitor& v) {
    UIBaseGO::Fields(v);
    v.Field("cup", cup);
    v.Field("ratingText", ratingText);
    v.Field("bonusText", bonusText);
    v.Field("percentageText", percentageText);
    v.Field("cupActive", cupActive);
    v.Field("cupInactive", cupInactive);
}

// The sign string also closes the yellow run, so the change gets its own colour. It already
// carries the minus, hence std::abs: 120 and -15 give a yellow "120" and a red " - 15". A change
// of 0 counts as a gain and shows a green " + 0".
std::string UIArenaGO::RatingLine(int before, int change) {
    const std::string sign = change >= 0 ? "</color><color=#7EEA00> + " : "</color><color=#ff0000> - ";
    return "<color=#fff000>" + std::to_string(before) + sign + std::to_string(std::abs(change)) + "</color>";
}

// The first arena gives no bonus and each further one adds bonusPercentage: with 10, arena 3 gives
// 10 * 2, shown as "+20%".
std::string UIArenaGO::PercentageLine(int arena, int bonusPercentage) {
    return "+" + std::to_string(bonusPercentage * (arena - 1)) + "%";
}

void UIArenaGO::SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) {
    UIBaseGO::SetContent(newcoins, newVexlings, exp, score, time);
    // The count-up is a coroutine on this object, so it is started only while the object is active
    // in the hierarchy.
    if (gameObject().activeInHierarchy())
        StartCoroutine(AnimateText(coinsCountText, 0, newcoins, kCountDelay, false));
    // The game-over popup is the screen's parent.
    if (engine::Transform* parent = transform().parent())
        if (engine::RectTransform* popup = engine::RectTransformOf(parent->gameObject()))
            popup->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, kPopupHeight);
    const ArenaManager* arena = ArenaManager::instance;
    // With no manager the match counts as lost, so the event logged is ArenaLose.
    const bool won = arena && arena->isLastGameWon;
    AnalyticsManager::LogEvent(won ? "ArenaWin" : "ArenaLose",
                               {{"Rating", std::to_string(DataLoader::playerData.arenaRating)},
                                {"TimeInSeconds", TimeInSeconds(time)}});
}

void UIArenaGO::SetPopupDifferentData() {
    UIBaseGO::SetPopupDifferentData();
    const ArenaManager* arena = ArenaManager::instance;
    const int number = arena ? arena->GetCurrentArenaNumber() : 1;
    const bool won = arena && arena->isLastGameWon;
    if (engine::Text* text = bonusText.get()) {
        UseCurrentFont(*text);
        text->text = Localized(LanguageKeysEnum::Bonus) + " " + std::to_string(number);
    }
    if (engine::Text* text = percentageText.get())
        text->text = PercentageLine(number, arena ? arena->bonusPercentage : 0);
    if (engine::Text* title = popUpName.get()) {
        UseCurrentFont(*title);
        title->text = Localized(won ? LanguageKeysEnum::Mission_completed : LanguageKeysEnum::Mission_failed);
    }
    if (engine::Image* image = cup.get()) image->sprite = engine::Sprites::Get(won ? cupActive : cupInactive);
    if (engine::Text* text = ratingText.get())
        text->text =
            RatingLine(arena ? arena->ratingBeforeGame : 0, arena ? arena->GetLastRatingChange() : 0);
}
