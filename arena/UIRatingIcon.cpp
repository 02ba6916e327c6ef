/*
 * Turns an arena number into a filled or hidden badge. SetContent checks the range first, then
 * writes each text whose widget is set, sharing the bonus formula with the results screen.
 */
#include "arena/UIRatingIcon.h"

#include "arena/ArenaManager.h"
#include "arena/UIArenaGO.h"
#include "data/DataLoader.h"
#include "engine/Text.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(UIRatingIcon);

void UIRatingIcon::Fields(engine::FieldVisitor& v) {
    v.Field("bonusText", bonusText);
    v.Field("percentageText", percentageText);
    v.Field("ratingText", ratingText);
}

void UIRatingIcon::SetContent(int arenaNumber) {
    const ArenaManager* arena = ArenaManager::instance;
    // Arena numbers run one past GetmaxArenaNumber(): if that returns 4, badges 1 to 5 exist.
    // Without a manager only badge 1 does.
    const int top = arena ? arena->GetmaxArenaNumber() + 1 : 1;
    const bool exists = arenaNumber > 0 && arenaNumber <= top;
    // Set in both directions, because a badge hidden by an earlier call must come back.
    gameObject().SetActive(exists);
    if (!exists) return;
    if (engine::Text* text = bonusText.get()) {
        if (LanguageManager* language = LanguageManager::instance) {
            text->font = language->currentLanguage().font;
            text->text =
                language->GetLocalizedText(LanguageKeysEnum::Bonus) + " " + std::to_string(arenaNumber);
        }
    }
    if (engine::Text* text = percentageText.get())
        text->text = UIArenaGO::PercentageLine(arenaNumber, arena ? arena->bonusPercentage : 0);
    if (engine::Text* text = ratingText.get()) {
        const bool own = arena && arenaNumber == arena->GetCurrentArenaNumber();
        // The arena table counts from 0, so arena 3 reads entry 2.
        const int rating = own ? DataLoader::playerData.arenaRating
                               : (arena ? arena->GetArenaInfoByIndex(arenaNumber - 1).rating : 0);
        text->text = std::to_string(rating);
    }
}
