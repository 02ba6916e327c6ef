// UILanguagePanel: the language list; UILanguageCell: one offered language. Selecting a cell loads
// that language (every localized text follows), refreshes the menu's own texts and marks the cell.
#pragma once

#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

class UIOptions;
class UILanguagePanel;

class UILanguageCell : public engine::Component {
public:
    engine::Ref<engine::GameObject> selectedImage;
    int selectedLanguage = 10;
    engine::Ref<engine::Text> languageText;
    engine::Ref<engine::Button> button;

    void Awake() override;
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    void Select();
    void SetMarked(bool marked);
};

class UILanguagePanel : public engine::Component {
public:
    engine::Ref<UIOptions> options;
    std::vector<engine::Ref<UILanguageCell>> languageCells;

    void Start() override;
    void OnEnable() override;
    void Fields(engine::FieldVisitor& v) override;

    void ClearMarks();
    void MarkCurrent();
};
