/*
 * Switches a mode entry between playable and locked by comparing the player's level with
 * requiredLevel. CheckLevel drives it: it refreshes the requirement text and the description's
 * fitting, then calls Open or Close. Nothing here listens for level or language changes, so the
 * entry is as fresh as the last CheckLevel call.
 */
#include "arena/UIArenaMode.h"

#include "data/DataLoader.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "services/Language.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(UIArenaMode);

namespace {

bool FitsWithoutShrinking(int language) {
    return language == LanguageNumbers::ChineseSimplified ||
           language == LanguageNumbers::ChineseTraditional || language == LanguageNumbers::Japanese ||
           language == LanguageNumbers::Korean;
}

}  // namespace

void UIArenaMode::Fields(engine::FieldVisitor& v) {
    v.Field("requiredLevel", requiredLevel);
    v.Field("requiredLevelText", requiredLevelText);
    v.Field("levelRequired", levelRequired);
    v.Field("buttonPlay", buttonPlay);
    v.Field("description", description);
}

// The requirement text is written even if the entry ends up open, because Close only toggles
// objects and writes no text.
void UIArenaMode::CheckLevel() {
    if (engine::Text* text = requiredLevelText.get())
        if (LanguageManager* language = LanguageManager::instance) {
            text->font = language->currentLanguage().font;
            text->text = language->ReachLevelText(requiredLevel);
        }
    CheckBestFit();
    const DataLoader* data = DataLoader::Instance();
    // Without player data the level counts as 1. A level equal to requiredLevel already opens the
    // entry.
    const int level = data ? data->GetCurrentPlayerLevel() : 1;
    if (level < requiredLevel)
        Close();
    else
        Open();
}

void UIArenaMode::CheckBestFit() {
    engine::Text* text = description.get();
    const LanguageManager* language = LanguageManager::instance;
    if (!text || !language) return;
    // The flag is set both ways, so fitting comes back on when the player leaves one of the listed
    // languages.
    text->resizeTextForBestFit = !FitsWithoutShrinking(language->currentLanguage().language);
}

void UIArenaMode::Open() {
    if (engine::Button* button = buttonPlay.get()) button->gameObject().SetActive(true);
    if (engine::GameObject* locked = levelRequired.get()) locked->SetActive(false);
}

void UIArenaMode::Close() {
    if (engine::Button* button = buttonPlay.get()) button->gameObject().SetActive(false);
    if (engine::GameObject* locked = levelRequired.get()) locked->SetActive(true);
}
