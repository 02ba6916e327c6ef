// LanguageTextLocalizer: keeps a text widget in the current language. The widget shows the text of
// `key` followed by `addedString`, in the current language's font. The manager refreshes every
// localizer (inactive ones too) whenever the language changes; a localizer also localizes itself
// before its first tick, so widgets made later show the right language.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Text.h"
#include "services/LanguageKeysEnum.h"

class LanguageTextLocalizer : public engine::Component {
public:
    engine::Ref<engine::Text> text;  // the widget; the object's own Text when not set
    LanguageKeysEnum key = LanguageKeysEnum::Zombie_Vexlings;
    std::string addedString;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    // Writes the text and font; logs "Localization text null" when there is no widget.
    void Localize();
};
