// One supported language as the localisation manager lists it (content/languages/languages.json,
// or the manager's `languages` field in a scene).
#pragma once

#include <string>

#include "engine/Fields.h"
#include "engine/Font.h"

// Language numbers in the engine's system-language numbering; the stored choice holds these.
namespace LanguageNumbers {
inline constexpr int English = 10;
inline constexpr int Japanese = 22;
inline constexpr int Korean = 23;
inline constexpr int ChineseSimplified = 40;
inline constexpr int ChineseTraditional = 41;
}  // namespace LanguageNumbers

struct Language {
    std::string languageName;  // the language's own name, shown in the options and the list
    int language = LanguageNumbers::English;
    std::string languageTextAsset;  // the language file, relative to the content folder
    engine::Font font;              // every text in this language uses it

    void Fields(engine::FieldVisitor& v) {
        v.Field("languageName", languageName);
        v.Field("language", language);
        v.Field("languageTextAsset", languageTextAsset);
        v.Field("font", font);
    }
};

// The engine's name of a language number ("English", "ChineseSimplified"); "Unknown" outside the
// numbering.
const char* SystemLanguageName(int language);
