// The content's texts: every text key and English text that scenes, templates and tables name must
// be a text of every language, or a player sees an English line (or nothing) where a text belongs.
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>

#include "data/ContentValidator.h"
#include "services/LanguageKeysEnum.h"
#include "services/LanguageManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fields whose value names texts: by key number, or by the English text (looked up at run time with
// blanks trimmed and in upper case).
constexpr std::string_view kKeyFields[] = {"streakKeys", "name", "fullname", "heroStory",
                                           "shortDescriptionKey"};
constexpr std::string_view kEnglishFields[] = {"worldNames", "myNameIs", "helpText"};

// Numbers with a line in every file but no key.
bool Keyless(long long n) {
    return n == 135 || n == 136 || n == 141 || n == 143 || (n >= 146 && n <= 148) || n == 150 || n == 151 ||
           n == 153;
}

std::string Quote(const std::string& text) {
    return "\"" + text.substr(0, 60) + (text.size() > 60 ? "...\"" : "\"");
}

// Calls `visit(object, path)` for every JSON object below `node`, with the names of the objects
// above it ("MainMenu/Menu/ButtonPlay").
template <class Visit>
void EachJsonObject(const json& node, const std::string& path, const Visit& visit, int depth = 0) {
    if (depth > 96) return;
    if (node.is_array()) {
        for (const json& item : node) EachJsonObject(item, path, visit, depth + 1);
        return;
    }
    if (!node.is_object()) return;
    std::string here = path;
    if (auto name = node.find("name"); name != node.end() && name->is_string())
        here = path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>();
    visit(node, here);
    for (const auto& [field, value] : node.items())
        if (value.is_structured()) EachJsonObject(value, here, visit, depth + 1);
}

}  // namespace

void ContentValidator::CheckTexts() {
    if (!english_) return;  // CheckLanguages said why
    std::error_code ec;
    std::vector<std::string> files;
    for (const char* dir : {"scenes", "templates"})
        for (fs::recursive_directory_iterator it(root_ / dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(fs::relative(it->path(), root_, ec).generic_string());
    std::sort(files.begin(), files.end());  // problems in a stable order
    files.push_back("tables/survivors.json");
    for (const std::string& file : files) CheckTextsIn(file);
}

void ContentValidator::CheckTextsIn(const std::string& file) {
    std::ifstream in(root_ / file, std::ios::binary);
    const json content = json::parse(in, nullptr, false);
    if (content.is_discarded()) return;  // the scene and template checks name it
    const bool heroTable = file == "tables/survivors.json";
    EachJsonObject(content, "", [&](const json& object, const std::string& path) {
        const std::string where = path.empty() ? "" : "object " + path + " ";
        // A field's value, or each of its values when it holds a list.
        const auto each = [&](std::string_view field, const auto& check) {
            auto value = object.find(std::string(field));
            if (value == object.end()) return;
            const std::string at = where + "field " + std::string(field);
            if (!value->is_array()) return check(at, *value);
            for (const json& item : *value) check(at, item);
        };
        const auto key = [&](const std::string& at, const json& value) { CheckTextKey(file, at, value); };
        const auto english = [&](const std::string& at, const json& value) {
            CheckEnglishText(file, at, value);
        };
        if (object.value("type", "") == "LanguageTextLocalizer") each("key", key);
        for (std::string_view field : kKeyFields)
            // "name" is a key only in the hero table; elsewhere it names an object.
            if (heroTable || (field != "name" && field != "fullname")) each(field, key);
        for (std::string_view field : kEnglishFields) each(field, english);
    });
}

void ContentValidator::CheckTextKey(const std::string& file, const std::string& where, const json& key) {
    if (!key.is_number_integer()) {
        Add(file, 0, where, "is not a text key number: " + key.dump());
        return;
    }
    const long long n = key.get<long long>();
    if (n < 0 || n >= kLanguageKeyCount || Keyless(n)) {
        Add(file, 0, where, std::to_string(n) + " is not a text key");
        return;
    }
    CheckTranslated(file, where, static_cast<std::size_t>(n));
}

void ContentValidator::CheckEnglishText(const std::string& file, const std::string& where, const json& text) {
    if (!text.is_string()) {
        Add(file, 0, where, "is not a text: " + text.dump());
        return;
    }
    const std::string wanted = LanguageManager::Normalize(text.get<std::string>());
    if (wanted.empty()) return;  // nothing is shown
    for (std::size_t line = 0; line < english_->lines.size(); ++line)
        if (LanguageManager::Normalize(english_->lines[line]) == wanted) {
            CheckTranslated(file, where, line);
            return;
        }
    Add(file, 0, where, Quote(text.get<std::string>()) + " is no text of " + english_->file);
}

void ContentValidator::CheckTranslated(const std::string& file, const std::string& where, std::size_t line) {
    for (const LanguageFile& language : languageFiles_)
        if (line >= language.lines.size() || language.lines[line].empty())
            Add(file, 0, where,
                "text " + std::to_string(line) +
                    (line < english_->lines.size() ? " (" + Quote(english_->lines[line]) + ")"
                                                   : std::string()) +
                    " is missing from " + language.file);
}
