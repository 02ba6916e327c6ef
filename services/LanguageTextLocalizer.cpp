/*
 * Gives one text widget its words and font from the language manager; Start and a language change
 * both end in Localize, which overwrites what the widget showed.
 */
#include "services/LanguageTextLocalizer.h"

#include "engine/Log.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(LanguageTextLocalizer);

void LanguageTextLocalizer::Fields(engine::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("key", key);
    v.Field("addedString", addedString);
}

void LanguageTextLocalizer::Awake() {
    if (!text) text = GetComponent<engine::Text>();
}

void LanguageTextLocalizer::Start() {
    // Without a manager the widget keeps the text it already has; Start takes this quietly, with
    // no log line.
    if (LanguageManager::instance) Localize();
}

void LanguageTextLocalizer::Localize() {
    // A language change reaches localizers on panels not yet shown, which have not woken yet.
    if (!text) text = GetComponent<engine::Text>();
    engine::Text* widget = text.get();
    if (!widget) {
        engine::Log::Error("Localization text null");
        return;
    }
    const LanguageManager* manager = LanguageManager::instance;
    if (!manager) return;
    widget->text = manager->GetLocalizedText(key) + addedString;
    widget->font = manager->currentLanguage().font;
}
