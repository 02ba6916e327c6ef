/*
 * Lets the player pick a language from a list of cells. A click runs the cell's Select, which
 * switches the language, refreshes dependent texts and moves the mark through the parent panel. On
 * Start the panel marks the cell that matches the stored preference.
 */
#include "menu/UILanguagePanel.h"

#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/PlayerPrefs.h"
#include "menu/GUI.h"
#include "menu/UIController.h"
#include "menu/UIOptions.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(UILanguageCell);
VEXLINGS_COMPONENT(UILanguagePanel);

void UILanguageCell::Awake() {
    if (engine::Button* b = button.get()) b->onClick.AddListener([this] { Select(); });
}

void UILanguageCell::Start() {
    LanguageManager* manager = LanguageManager::instance;
    engine::Text* text = languageText.get();
    if (!manager || !text) return;
    // Matched by the language's id, not its position in the list; if none matches, the text stays
    // as laid out.
    for (const Language& language : manager->languages)
        if (language.language == selectedLanguage) {
            text->text = language.languageName;
            text->font = language.font;
            return;
        }
}

void UILanguageCell::Fields(engine::FieldVisitor& v) {
    v.Field("selectedImage", selectedImage);
    v.Field("selectedLanguage", selectedLanguage);
    v.Field("languageText", languageText);
    v.Field("button", button);
}

void UILanguageCell::SetMarked(bool marked) {
    if (engine::GameObject* mark = selectedImage.get()) mark->SetActive(marked);
}

void UILanguageCell::Select() {
    // The language must change first, because the refreshes after it read the current one.
    if (LanguageManager* manager = LanguageManager::instance) manager->SetCurrentLanguage(selectedLanguage);
    if (GUI* menu = GUI::instance) menu->UpdateMenuContent();
    if (DataLoader* data = DataLoader::Instance()) data->UpdateClosedWallsText();
    UILanguagePanel* list = GetComponentInParent<UILanguagePanel>();
    // The old mark is cleared before this cell sets its own. A cell outside a panel still marks
    // itself, but no other mark is cleared.
    if (list) {
        list->ClearMarks();
        if (UIOptions* options = list->options.get()) options->UpdateLanguageText();
    }
    SetMarked(true);
}

void UILanguagePanel::Fields(engine::FieldVisitor& v) {
    v.Field("options", options);
    v.Field("languageCells", languageCells);
}

void UILanguagePanel::Start() {
    ClearMarks();
    MarkCurrent();
}

void UILanguagePanel::OnEnable() {
    if (UIController* ui = UIController::instance) ui->Scale(transform());
}

void UILanguagePanel::ClearMarks() {
    for (const auto& cell : languageCells)
        if (UILanguageCell* c = cell.get()) c->SetMarked(false);
}

// Only adds marks, so Start calls ClearMarks first to remove any left on in the layout.
void UILanguagePanel::MarkCurrent() {
    const int stored = engine::PlayerPrefs::GetInt(StaticConstants::lastSelectedLanguage);
    for (const auto& cell : languageCells)
        if (UILanguageCell* c = cell.get(); c && c->selectedLanguage == stored) c->SetMarked(true);
}
