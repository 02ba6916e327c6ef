// LanguageManager: the texts of the chosen language by key, and by English text.
//
// Each language file (content/languages/) holds one text per line: line N (from 0, split at every
// line feed, nothing else stripped) is the text of the LanguageKeysEnum key numbered N. English is
// the reference; a shorter file is padded with English lines, each padding logged as
// "TextNotLocalized: <line>".
//
// One live `instance`, kept across scene loads; a second copy destroys its object. At creation it
// loads the stored choice (preference "lastselectedlanguage"), or Chinese Simplified on a first
// start (English when that is not in the list).
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "services/Language.h"
#include "services/LanguageKeysEnum.h"

class LanguageManager : public engine::Component {
public:
    static inline LanguageManager* instance = nullptr;
    // The language a first start selects.
    static constexpr int kFirstStartLanguage = LanguageNumbers::ChineseSimplified;
    // Where the language list comes from when the scene sets none.
    static constexpr const char* kLanguageListAsset = "languages/languages.json";

    // --- settings (content) ---
    std::vector<Language> languages;

    // --- loaded texts ---
    std::vector<std::string> defaultLanguageString;  // the English file's lines
    std::vector<std::string> currentLanguageString;  // the current file's lines, padded to English
    const Language& currentLanguage() const;

    // --- lifecycle ---
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Loads a language by number (the language list's choice). An unknown number falls back to the
    // first English entry, and the fallback is what gets stored. Refreshes every text localizer.
    void SetCurrentLanguage(int language);

    // The current text of a key. A key beyond the file's lines gives "" (logged once per key).
    std::string GetLocalizedText(LanguageKeysEnum key) const;
    // The current language's text for an English text, matched with both sides trimmed of blanks
    // and in upper case; a text already in the current language comes back unchanged, anything
    // else comes back unchanged with the warning "TextNotLocalized: <text>".
    std::string GetLocalizedText(const std::string& defaultLanguageText) const;
    // "Reach x Level to Unlock" in the current language, every 'x' replaced by the level.
    std::string ReachLevelText(int level) const;
    // Languages that put a number before its word (Japanese, Korean, both Chinese).
    static bool IsReverseLanguage(int language);

    // The list read from content/languages/languages.json (empty, with an error line, when damaged).
    static std::vector<Language> LoadLanguageList();
    // A language file's lines (empty, with an error line, when it cannot be read).
    static std::vector<std::string> LoadLines(const std::string& asset);
    // Lines split at every line feed, as the file format has it.
    static std::vector<std::string> SplitLines(const std::string& text);
    // The matching form of a text: blanks trimmed at both ends, ASCII letters in upper case.
    static std::string Normalize(const std::string& text);

private:
    const Language* FindLanguage(int language) const;
    void RefreshLocalizers();

    int currentIndex_ = -1;
    // First line number of each normalized English line, and every normalized current line.
    std::unordered_map<std::string, int> defaultIndex_;
    std::set<std::string> currentNormalized_;
    mutable std::set<int> reportedKeys_;
};
