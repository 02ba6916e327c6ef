/*
 * Loads the supported languages, keeps the lines of the chosen one beside the English lines, and
 * answers text lookups from them. A line's position is its key, so both lists must stay aligned;
 * English lines fill the end of a shorter translation. Awake picks the stored or first-start
 * language and hands it to SetCurrentLanguage, which rebuilds the line lists and lookup tables and
 * then refreshes the localizers. Lookups go either by key number or by English text, which is
 * compared in normalized form.
 */
#include "services/LanguageManager.h"

#include "engine/Application.h"
#include "engine/AssetFiles.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "services/LanguageTextLocalizer.h"
#include "services/ServiceKeys.h"
#include "services/TextAsset.h"

VEXLINGS_COMPONENT(LanguageManager);

namespace {

// Stands in when no list entry can be used. It is static because currentLanguage returns a
// reference that must outlive the call.
const Language& NoLanguage() {
    static const Language none{"English", LanguageNumbers::English, "", {}};
    return none;
}

// Leading or trailing blank at `text[at]`: ASCII white space, no-break space, ideographic space.
std::size_t BlankLength(const std::string& text, std::size_t at) {
    // Compared as unsigned bytes, since 0xC2 and 0xE3 would be negative in a signed char. The
    // bounds checks keep a sequence cut off at the end of the text from being read past it.
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA0) return 2;
    if (c == 0xE3 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        static_cast<unsigned char>(text[at + 2]) == 0x80)
        return 3;
    return 0;
}

bool EndsWithBlank(const std::string& text, std::size_t end, std::size_t& length) {
    // A blank can be one, two or three bytes long, so each length is tried backwards from `end`.
    // For a text ending in E3 80 80, lengths 1 and 2 land on 0x80 and fail, and length 3 matches.
    for (std::size_t n : {1u, 2u, 3u}) {
        // Without this, `end - n` would wrap around for texts shorter than n.
        if (end < n) break;
        // The length must equal n, so that the blank stops exactly at `end`.
        if (BlankLength(text, end - n) == n) {
            length = n;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- file format ----

std::vector<std::string> LanguageManager::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text.find('\n', start);
        // The rest after the last line feed is a line too, even when empty: "a\nb\n" gives "a",
        // "b" and "". Empty lines are kept because dropping one would shift the keys after it.
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// Builds the comparison form used for both the tables and the lookups: " Play " becomes "PLAY".
// Blanks inside the text stay.
std::string LanguageManager::Normalize(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t n = BlankLength(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t n = 0;
    while (end > begin && EndsWithBlank(text, end, n)) end -= n;
    std::string out = text.substr(begin, end - begin);
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters lie outside a to z and
    // pass through untouched.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<std::string> LanguageManager::LoadLines(const std::string& asset) {
    if (asset.empty()) {
        engine::Log::Error("LanguageManager: a language has no text file");
        return {};
    }
    auto file = TextAsset::Load(engine::Application::contentPath(), asset);
    if (!file) return {};
    return SplitLines(file->text);
}

std::vector<Language> LanguageManager::LoadLanguageList() {
    std::filesystem::path path =
        std::filesystem::path(engine::Application::contentPath()) / kLanguageListAsset;
    auto json = engine::ReadAssetJson(path);
    std::vector<Language> list;
    if (!json) return list;
    // Points into `json`, which therefore has to stay alive until the loop is done.
    const nlohmann::json* entries =
        json->is_object() && json->contains("languages") ? &(*json)["languages"] : nullptr;
    if (!entries || !entries->is_array()) {
        engine::Log::Error("Language list " + path.string() + " holds no \"languages\" array");
        return list;
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        engine::FieldVisitor v = engine::FieldVisitor::ForLoad((*entries)[i], nullptr,
                                                               path.string() + " entry " + std::to_string(i));
        Language language;
        if (!(*entries)[i].is_object()) {
            engine::Log::Error("Language list " + path.string() + " entry " + std::to_string(i) +
                               " is not an object");
            // One bad entry is skipped; the others still load.
            continue;
        }
        language.Fields(v);
        list.push_back(std::move(language));
    }
    return list;
}

// ---- lifecycle ----

void LanguageManager::Fields(engine::FieldVisitor& v) {
    v.Field("languages", languages);
}

void LanguageManager::Awake() {
    if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
    engine::DontDestroyOnLoad(gameObject());
    // A list given in the scene takes precedence over the content file.
    if (languages.empty()) languages = LoadLanguageList();
    int chosen = engine::PlayerPrefs::HasKey(ServiceKeys::lastSelectedLanguage)
                     ? engine::PlayerPrefs::GetInt(ServiceKeys::lastSelectedLanguage)
                     : kFirstStartLanguage;
    SetCurrentLanguage(chosen);
}

const Language* LanguageManager::FindLanguage(int language) const {
    // With duplicate numbers the first entry wins. The pointer refers into `languages` and is
    // invalid once that list is changed.
    for (const Language& l : languages)
        if (l.language == language) return &l;
    return nullptr;
}

const Language& LanguageManager::currentLanguage() const {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(languages.size())) return NoLanguage();
    return languages[static_cast<std::size_t>(currentIndex_)];
}

// ---- switching ----

void LanguageManager::SetCurrentLanguage(int language) {
    // English is loaded at every switch because it supplies the lookup keys and the fallback
    // lines.
    const Language* english = FindLanguage(LanguageNumbers::English);
    if (!english) engine::Log::Error("LanguageManager: the language list has no English entry");
    defaultLanguageString = english ? LoadLines(english->languageTextAsset) : std::vector<std::string>{};

    const Language* chosen = FindLanguage(language);
    if (!chosen) chosen = english;
    currentIndex_ = chosen ? static_cast<int>(chosen - languages.data()) : -1;
    const Language& current = currentLanguage();
    engine::Log::Info(std::string("Language set: ") + SystemLanguageName(current.language));

    // Comparing the pointers avoids reading the English file twice.
    currentLanguageString = chosen == english ? defaultLanguageString
                            : chosen          ? LoadLines(chosen->languageTextAsset)
                                              : std::vector<std::string>{};
    // Saves the language actually in use, not the one requested: asking for 22 without a Japanese
    // entry stores 10.
    engine::PlayerPrefs::SetInt(ServiceKeys::lastSelectedLanguage, current.language);
    engine::PlayerPrefs::Save();

    while (currentLanguageString.size() < defaultLanguageString.size()) {
        const std::string& line = defaultLanguageString[currentLanguageString.size()];
        engine::Log::Warning("TextNotLocalized: " + line);
        currentLanguageString.push_back(line);
    }

    defaultIndex_.clear();
    for (std::size_t i = 0; i < defaultLanguageString.size(); ++i)
        defaultIndex_.try_emplace(Normalize(defaultLanguageString[i]), static_cast<int>(i));
    currentNormalized_.clear();
    for (const std::string& line : currentLanguageString) currentNormalized_.insert(Normalize(line));
    // Lets a missing key be reported once more for the new language.
    reportedKeys_.clear();

    // Comes last, so that localizers find the new lines and tables complete.
    RefreshLocalizers();
}

void LanguageManager::RefreshLocalizers() {
    for (LanguageTextLocalizer* localizer : engine::FindObjectsOfType<LanguageTextLocalizer>(true))
        localizer->Localize();
}

// ---- lookups ----

std::string LanguageManager::GetLocalizedText(LanguageKeysEnum key) const {
    // The key's number is the zero-based line number, so key 3 gives the fourth line.
    int n = static_cast<int>(key);
    if (n >= 0 && n < static_cast<int>(currentLanguageString.size()))
        return currentLanguageString[static_cast<std::size_t>(n)];
    // insert reports true only for a new number, which limits the error to one per key until the
    // next switch.
    if (reportedKeys_.insert(n).second)
        engine::Log::Error("LanguageManager: no text for key " + std::to_string(n) + " in " +
                           currentLanguage().languageName);
    return {};
}

std::string LanguageManager::ReachLevelText(int level) const {
    std::string line = GetLocalizedText(LanguageKeysEnum::Reach_x_Level_to_Unlock);
    const std::string value = std::to_string(level);
    // Each search resumes behind the inserted digits: with level 12 and an 'x' at 6, it goes on at
    // 8.
    for (std::size_t at = line.find('x'); at != std::string::npos; at = line.find('x', at + value.size()))
        line.replace(at, 1, value);
    return line;
}

std::string LanguageManager::GetLocalizedText(const std::string& defaultLanguageText) const {
    std::string wanted = Normalize(defaultLanguageText);
    // Finds the English line number, then returns the current language's line at that number.
    if (auto it = defaultIndex_.find(wanted); it != defaultIndex_.end()) {
        auto n = static_cast<std::size_t>(it->second);
        if (n < currentLanguageString.size()) return currentLanguageString[n];
    }
    // Text that is already in the current language is returned as it is, without a warning.
    if (currentNormalized_.contains(wanted)) return defaultLanguageText;
    engine::Log::Warning("TextNotLocalized: " + defaultLanguageText);
    return defaultLanguageText;
}

// Judges only the number passed in, whether or not that language is listed or selected.
bool LanguageManager::IsReverseLanguage(int language) {
    return language == LanguageNumbers::Japanese || language == LanguageNumbers::Korean ||
           language == LanguageNumbers::ChineseSimplified || language == LanguageNumbers::ChineseTraditional;
}
