/*
 * Checks the CSV tables, JSON lists, language files, scenes and templates under a content root,
 * and gathers what is wrong as Problem records instead of stopping at the first. A check usually
 * takes its file through Read, which records a missing or unreadable file itself, then parses the
 * text and reports bad values through Add. Some checks leave results in members that later ones
 * use (the achievement count, the language files, the pointer to the English one), so the order in
 * CheckAll matters. Malformed JSON does not throw: the parser is told to return a discarded value,
 * which is then reported or skipped.
 */
#include "data/ContentValidator.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>

#include "data/CsvLoader.h"
#include "data/SaveData.h"
#include "services/Language.h"
#include "services/LanguageKeysEnum.h"
#include "services/TextAsset.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The lines of a table, "\r" line ends taken off; blank lines at the end (a final line feed) are
// not rows.
std::vector<std::string> Rows(const std::string& text) {
    // A blank line in the middle stays as a row, so index + 1 is still the line number in the
    // file.
    std::vector<std::string> rows = CsvLoader::SplitLines(text);
    // This must come before the trimming below: "\r" is not among the blanks tested there, so a
    // last line holding only "\r" would count as a row.
    for (std::string& row : rows)
        if (!row.empty() && row.back() == '\r') row.pop_back();
    while (!rows.empty() && rows.back().find_first_not_of(" \t") == std::string::npos) rows.pop_back();
    return rows;
}

// Turns a zero-based field index into the one-based name used in problems: index 1 gives "column
// 2".
std::string Column(std::size_t index) {
    return "column " + std::to_string(index + 1);
}

// Keeps a damaged field from flooding the message: 40 bytes are shown whole, 41 become the first
// 40 and "...".
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "...\"" : "\"");
}

// Walks the text one encoded character at a time. On failure `badAt` is the offset of the lead
// byte of the bad sequence, even when a later byte of it is wrong; on success `badAt` is left
// alone.
bool ValidUtf8(std::string_view s, std::size_t& badAt) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes follow the
        // two-byte form. A continuation byte in lead position, such as 0x80, matches no pattern
        // and gets 0.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character. The size test
        // catches a sequence cut off by the end of the text and keeps the loop below within
        // bounds.
        if (len == 0 || (len == 2 && c < 0xC2) || i + len > s.size()) {
            badAt = i;
            return false;
        }
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                badAt = i;
                return false;
            }
        i += len;
    }
    return true;
}

// Every object of a scene or template, children included, with the templates it copies.
template <class Visit>
void EachObject(const json& object, const Visit& visit, int depth = 0) {
    // Entries that are not objects are skipped, so one damaged child does not end the walk. The
    // root is at depth 0 and the limit stops runaway nesting after 64 levels of children. Only
    // `children` is followed here; CheckWorld follows the templates itself.
    if (!object.is_object() || depth > 64) return;
    visit(object);
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const json& child : *children) EachObject(child, visit, depth + 1);
}

// Returns the value of `field` from the first object, parents before children, that has a
// component with it, or null. The pointer leads into `scene`, so it must not outlive that JSON
// value.
const json* FindComponentField(const json& scene, std::string_view field) {
    const json* found = nullptr;
    if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
        for (const json& root : *objects)
            EachObject(root, [&](const json& object) {
                // EachObject cannot be stopped early, so the remaining visits fall through here
                // and the first object keeps its claim.
                if (found) return;
                if (auto components = object.find("components");
                    components != object.end() && components->is_array())
                    for (const json& c : *components)
                        if (c.is_object() && c.contains(field)) found = &c[std::string(field)];
            });
    return found;
}

}  // namespace

// Leaves out the parts that are not set: row 0 and an empty column give just "tables/MoneyBox.csv:
// is missing".
std::string ContentValidator::Problem::Describe() const {
    std::string text = file;
    if (row > 0) text += " row " + std::to_string(row);
    if (!column.empty()) text += " " + column;
    return text + ": " + why;
}

ContentValidator::ContentValidator(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

std::vector<ContentValidator::Problem> ContentValidator::CheckAll() {
    // Only CheckAll starts from an empty list; a check called on its own adds to the problems
    // already there.
    problems_.clear();
    // CheckLists must run before CheckTables: it stores the length of the achievement list, which
    // CheckAchievements needs. On a new object the count would otherwise still be 0, and an
    // achievement table with too few rows would go unreported.
    CheckLists();
    CheckTables();
    CheckLanguages();
    CheckTexts();
    CheckScenes();
    CheckTemplates();
    return problems_;
}

void ContentValidator::Add(const std::string& file, std::size_t row, std::string column, std::string why) {
    problems_.push_back({file, row, std::move(column), std::move(why)});
}

// A false return means that the problem is already recorded, so callers just leave or go on to the
// next file. `text` must not be used then, as it may be unset or half filled.
bool ContentValidator::Read(const std::string& file, std::string& text) {
    const fs::path path = root_ / file;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        Add(file, 0, "", fs::exists(path, ec) ? "is not a file" : "is missing");
        return false;
    }
    // The size is tested before the buffer is allocated, so an oversized file costs no memory. A
    // file of exactly kMaxBytes is still accepted.
    const auto size = fs::file_size(path, ec);
    if (ec || size > TextAsset::kMaxBytes) {
        Add(file, 0, "",
            ec ? "can't be read: " + ec.message()
               : "is larger than " + std::to_string(TextAsset::kMaxBytes) + " bytes");
        return false;
    }
    // Binary mode keeps the byte count equal to file_size. Translated line ends could make the
    // read come up short and be taken for a failure; Rows deals with "\r" later.
    std::ifstream in(path, std::ios::binary);
    text.assign(static_cast<std::size_t>(size), '\0');
    // Fails both when the file did not open and when fewer than `size` bytes arrive. An empty file
    // asks for 0 bytes and passes, leaving the caller to judge the empty text.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        Add(file, 0, "", "can't be read");
        return false;
    }
    return true;
}

// Records nothing; the caller decides whether an absent template is a problem. A name containing
// ".." counts as absent, while one with a sub-directory works: "a/b" is looked up as
// templates/a/b.json.
bool ContentValidator::TemplateExists(const std::string& name) const {
    std::error_code ec;
    return name.find("..") == std::string::npos &&
           fs::is_regular_file(root_ / "templates" / (name + ".json"), ec);
}

// ---- tables ------------------------------------------------------------------

struct ContentValidator::TablePaths {
    // These paths are relative to the content root, as Read expects, and each stays in force
    // unless the loading scene overrides that one.
    std::string costs = "tables/SurvivorLevels.csv";
    std::string powers = "tables/SurvivorPowers.csv";
    std::string damage = "tables/SurvivorDamage.csv";
    std::string achievements = "tables/Achievements.csv";
    std::string experience = "tables/Experience.csv";
    std::string moneyBoxes = "tables/MoneyBox.csv";
};

// The data holder's defaults, or what the loading scene sets on it.
ContentValidator::TablePaths ContentValidator::DataLoaderTables() const {
    TablePaths paths;
    // Read is not used here, so a missing or malformed loading scene quietly leaves the defaults;
    // CheckScenes is the one to report it.
    std::ifstream in(root_ / "scenes" / "Loading.json", std::ios::binary);
    const json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded()) return paths;
    // Replaces a path only when some component holds the field as a string; a missing field or
    // another type leaves the default.
    const auto take = [&](const char* field, std::string& path) {
        if (const json* value = FindComponentField(scene, field); value && value->is_string())
            path = value->get<std::string>();
    };
    take("survivorLevels", paths.costs);
    take("survivorPowers", paths.powers);
    take("survivorDamage", paths.damage);
    take("achievementData", paths.achievements);
    take("experienceData", paths.experience);
    take("moneyBoxData", paths.moneyBoxes);
    return paths;
}

void ContentValidator::CheckTables() {
    const TablePaths paths = DataLoaderTables();
    CheckCosts(paths.costs);
    CheckLevelGrid(paths.powers, "power");
    CheckLevelGrid(paths.damage, "damage");
    CheckExperience(paths.experience);
    CheckMoneyBoxes(paths.moneyBoxes);
    CheckAchievements(paths.achievements, achievementRows_);
}

// A line per hero, a cost per level: every upgrade costs something; the last level has none.
void ContentValidator::CheckCosts(const std::string& file) {
    std::string text;
    if (!Read(file, text)) return;
    const std::vector<std::string> rows = Rows(text);
    // A wrong line count does not end the check: the lines that do belong to a hero are still
    // examined, so one run shows as many problems as it can. Surplus lines are covered by this
    // message alone.
    if (rows.size() != kHeroes)
        Add(file, 0, "",
            "has " + std::to_string(rows.size()) + " lines; it needs one per hero, " +
                std::to_string(kHeroes));
    for (std::size_t r = 0; r < rows.size() && r < kHeroes; ++r) {
        const auto fields = CsvLoader::SplitFields(rows[r], ',');
        if (fields.size() != kLevels)
            Add(file, r + 1, "",
                "has " + std::to_string(fields.size()) + " costs; it needs one per level, " +
                    std::to_string(kLevels));
        for (std::size_t c = 0; c < fields.size() && c < kLevels; ++c) {
            int cost = 0;
            // The order of the tests matters. With 150 levels, indexes 0 to 148 must be above 0;
            // only index 149, the last level, falls through to the milder test, where 0 is fine
            // and a negative cost is not.
            if (!CsvLoader::CustomTryParse(fields[c], cost))
                Add(file, r + 1, Column(c), Quoted(fields[c]) + " is not a whole number");
            else if (c + 1 < kLevels && cost <= 0)
                Add(file, r + 1, Column(c), "the upgrade cost " + std::to_string(cost) + " is not positive");
            else if (cost < 0)
                Add(file, r + 1, Column(c), "the cost " + std::to_string(cost) + " is negative");
        }
    }
}

// A line per level, a positive value per hero.
void ContentValidator::CheckLevelGrid(const std::string& file, const char* what) {
    // The grid lies the other way round from the cost table: here rows are levels and columns are
    // heroes. `what` only words the message, so the power and damage tables share the code.
    std::string text;
    if (!Read(file, text)) return;
    const std::vector<std::string> rows = Rows(text);
    if (rows.size() != kLevels)
        Add(file, 0, "",
            "has " + std::to_string(rows.size()) + " lines; it needs one per level, " +
                std::to_string(kLevels));
    for (std::size_t r = 0; r < rows.size() && r < kLevels; ++r) {
        const auto fields = CsvLoader::SplitFields(rows[r], ',');
        if (fields.size() != kHeroes)
            Add(file, r + 1, "",
                "has " + std::to_string(fields.size()) + " values; it needs one per hero, " +
                    std::to_string(kHeroes));
        for (std::size_t c = 0; c < fields.size() && c < kHeroes; ++c) {
            float value = 0;
            // The finite test is needed because NaN compares false with everything: it would slip
            // past `value <= 0` and count as positive.
            if (!CsvLoader::CustomTryParse(fields[c], value) || !std::isfinite(value))
                Add(file, r + 1, Column(c), Quoted(fields[c]) + " is not a number");
            else if (value <= 0)
                Add(file, r + 1, Column(c),
                    std::string("the ") + what + " " + std::string(fields[c]) + " is not positive");
        }
    }
}

// A threshold per player level: level 1 from 0, each level above the one before.
void ContentValidator::CheckExperience(const std::string& file) {
    std::string text;
    if (!Read(file, text)) return;
    const std::vector<std::string> rows = Rows(text);
    if (rows.empty()) Add(file, 0, "", "has no levels");
    // Holds the last readable threshold. Rows that cannot be read skip the update at the end of
    // the loop, so the next good row is compared with the one before the gap.
    double before = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = CsvLoader::SplitFields(rows[r], ',');
        double value = 0;
        // The first field is never examined; the level is taken from the position of the row.
        if (fields.size() < 2) {
            Add(file, r + 1, "", "has no second field (the experience of the level)");
            continue;
        }
        if (!CsvLoader::CustomTryParse(fields[1], value) || !std::isfinite(value)) {
            Add(file, r + 1, Column(1), Quoted(fields[1]) + " is not a number");
            continue;
        }
        if (r == 0 && value != 0)
            Add(file, r + 1, Column(1), "level 1 must start at 0 experience, not " + std::string(fields[1]));
        else if (r > 0 && value <= before)
            Add(file, r + 1, Column(1), std::string(fields[1]) + " is not above the row before");
        // Updated even after a complaint, so that one slip is not reported again and again: with
        // 0, 150, 100, 120, row 3 is named, and row 4 passes because 120 is above 100.
        before = value;
    }
}

// Takes a row per money box and reads only the second field, the coins. The number of boxes is
// free as long as there is at least one.
void ContentValidator::CheckMoneyBoxes(const std::string& file) {
    std::string text;
    if (!Read(file, text)) return;
    const std::vector<std::string> rows = Rows(text);
    if (rows.empty()) Add(file, 0, "", "has no money boxes");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = CsvLoader::SplitFields(rows[r], ',');
        float coins = 0;
        if (fields.size() < 2)
            Add(file, r + 1, "", "has no second field (the coins of the box)");
        else if (!CsvLoader::CustomTryParse(fields[1], coins) || !std::isfinite(coins))
            Add(file, r + 1, Column(1), Quoted(fields[1]) + " is not a number");
        else if (coins <= 0)
            Add(file, r + 1, Column(1), "the coins " + std::string(fields[1]) + " are not positive");
    }
}

// ID;name;description;type;count;reward, a row per achievement of the list.
void ContentValidator::CheckAchievements(const std::string& file, std::size_t needed) {
    std::string text;
    if (!Read(file, text)) return;
    const std::vector<std::string> rows = Rows(text);
    // Surplus rows are allowed; only a table shorter than the achievement list is a problem. If
    // `needed` is 0, this test cannot fire.
    if (rows.size() < needed)
        Add(file, 0, "",
            "has " + std::to_string(rows.size()) + " rows for " + std::to_string(needed) + " achievements");
    std::set<std::pair<int, int>> ids;  // an ID counts within its kind
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = CsvLoader::SplitFields(rows[r], ';');
        // The tests below index the fields by position, so a row of any other length is skipped
        // whole. Its ID is not entered in the set either.
        if (fields.size() != 6) {
            Add(file, r + 1, "", "has " + std::to_string(fields.size()) + " fields instead of 6");
            continue;
        }
        // Slots 1 and 2 stay 0, since the name and description are text and are not parsed.
        int values[6] = {};
        for (std::size_t c : {0u, 3u, 4u, 5u})
            if (!CsvLoader::CustomTryParse(fields[c], values[c]))
                Add(file, r + 1, Column(c), Quoted(fields[c]) + " is not a whole number");
        if (fields[1].empty()) Add(file, r + 1, Column(1), "the name is empty");
        if (values[4] <= 0) Add(file, r + 1, Column(4), "the target count is not positive");
        if (values[5] < 0) Add(file, r + 1, Column(5), "the reward is negative");
        // The pair is (type, ID): ID 1 in kinds 2 and 3 makes two entries, while a second row with
        // kind 2 and ID 1 fails to insert and is reported.
        if (!ids.emplace(values[3], values[0]).second)
            Add(file, r + 1, Column(0),
                "ID " + std::to_string(values[0]) + " of kind " + std::to_string(values[3]) +
                    " is used twice");
    }
}

// ---- definition lists ----------------------------------------------------------

void ContentValidator::CheckLists() {
    // Loads a file into `out` and returns true only for a JSON array. `rows` below is reused for
    // every list, so its content means something only inside the branch where this succeeded.
    const auto list = [&](const std::string& file, json& out) {
        std::string text;
        if (!Read(file, text)) return false;
        out = json::parse(text, nullptr, false);
        if (out.is_discarded() || !out.is_array()) {
            Add(file, 0, "", "is not a JSON list");
            return false;
        }
        return true;
    };
    // Gives null for an absent field, so callers can tell "missing" from "wrong". The pointer
    // leads into `row` and lasts until `rows` is loaded again.
    const auto field = [](const json& row, const char* name) -> const json* {
        auto it = row.find(name);
        return it == row.end() ? nullptr : &*it;
    };
    // Checks one whole-number field against an inclusive range; `r` is already counted from 1. An
    // absent field is a problem only when `required` is set.
    const auto wholeIn = [&](const std::string& file, std::size_t r, const json& row, const char* name,
                             long long low, long long high, bool required) {
        const json* v = field(row, name);
        if (!v) {
            if (required) Add(file, r, std::string("field ") + name, "is missing");
            return;
        }
        // The type test must come first, because get<long long>() throws on a string or an object.
        // A number written as 5.0 is a floating-point value in JSON and is refused as well.
        if (!v->is_number_integer() || v->get<long long>() < low || v->get<long long>() > high)
            Add(file, r, std::string("field ") + name,
                v->dump() + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    };
    // Accepts one object with a `template` name or a list of such objects. In a list each entry is
    // checked separately, so several problems can carry the same row and field.
    const auto templates = [&](const std::string& file, std::size_t r, const json& value, const char* name) {
        const auto one = [&](const json& desc) {
            const json* t = desc.is_object() ? field(desc, "template") : nullptr;
            if (!t || !t->is_string())
                Add(file, r, std::string("field ") + name, "names no template");
            else if (!TemplateExists(t->get<std::string>()))
                Add(file, r, std::string("field ") + name,
                    "no template named " + Quoted(t->get<std::string>()));
        };
        if (value.is_array()) {
            if (value.empty()) Add(file, r, std::string("field ") + name, "lists no template");
            for (const json& desc : value) one(desc);
        } else {
            one(value);
        }
    };

    json rows;
    const std::string survivors = "tables/survivors.json";
    if (list(survivors, rows)) {
        if (rows.size() != kHeroes)
            Add(survivors, 0, "",
                "has " + std::to_string(rows.size()) + " heroes instead of " + std::to_string(kHeroes));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const json& row = rows[i];
            if (!row.is_object()) {
                Add(survivors, i + 1, "", "is not an object");
                continue;
            }
            const json* kind = field(row, "heroType");
            // The row's position is its hero kind: index 3, reported as row 4, must have heroType
            // 3. Swapping two rows therefore yields two problems, even though both heroes are
            // present.
            if (!kind || !kind->is_number_integer() || kind->get<long long>() != static_cast<long long>(i))
                Add(survivors, i + 1, "field heroType",
                    "must be " + std::to_string(i) + " (" + EnumName(static_cast<HeroType>(i)) +
                        "): the rows are in hero kind order");
            wholeIn(survivors, i + 1, row, "heroOpenType", 0, 1, false);
            wholeIn(survivors, i + 1, row, "requiredLevelToOpen", 1, 1000, false);
            wholeIn(survivors, i + 1, row, "daysToOpen", 0, 100000, false);
            if (const json* t = field(row, "survivorTemplate"))
                templates(survivors, i + 1, *t, "survivorTemplate");
            else
                Add(survivors, i + 1, "field survivorTemplate", "is missing");
        }
    }

    const std::string achievements = "tables/achievements.json";
    // Only the length is kept, for CheckAchievements; the entries themselves are not examined
    // here.
    if (list(achievements, rows)) achievementRows_ = rows.size();

    const std::string daily = "tables/dailyBonus.json";
    if (list(daily, rows)) {
        // More days than the calendar needs are accepted, and the loop below checks those too.
        if (rows.size() < kDailyDays)
            Add(daily, 0, "",
                "has " + std::to_string(rows.size()) + " days; the calendar needs " +
                    std::to_string(kDailyDays));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].is_object()) {
                Add(daily, i + 1, "", "is not an object");
                continue;
            }
            wholeIn(daily, i + 1, rows[i], "type", 0, 2, true);
            // Optional, unlike `type` and `reward`. The upper bound follows the enum, so a new
            // booster kind needs no change here.
            wholeIn(daily, i + 1, rows[i], "boosterType", 0, EnumCount<BoosterType>() - 1, false);
            wholeIn(daily, i + 1, rows[i], "reward", 1, 1000000000, true);
        }
    }

    const std::string zombies = "tables/zombieTemplateData.json";
    if (list(zombies, rows)) {
        if (rows.empty()) Add(zombies, 0, "", "lists no zombie kinds");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].is_object()) {
                Add(zombies, i + 1, "", "is not an object");
                continue;
            }
            wholeIn(zombies, i + 1, rows[i], "type", 0, EnumCount<ZombieType>() - 1, true);
            wholeIn(zombies, i + 1, rows[i], "health", 1, 100000000, true);
            // Damage may be 0, while health must be at least 1.
            wholeIn(zombies, i + 1, rows[i], "damage", 0, 100000000, true);
            if (const json* t = field(rows[i], "zombieTemplates"))
                templates(zombies, i + 1, *t, "zombieTemplates");
            else
                Add(zombies, i + 1, "field zombieTemplates", "is missing");
        }
    }
}

// ---- languages -----------------------------------------------------------------

void ContentValidator::CheckLanguages() {
    // Both are reset together because `english_` points into this vector; after the clear an old
    // pointer would dangle. It stays null on every early return, which makes CheckTexts do
    // nothing.
    languageFiles_.clear();
    english_ = nullptr;
    const std::string listFile = "languages/languages.json";
    std::string text;
    if (!Read(listFile, text)) return;
    const json list = json::parse(text, nullptr, false);
    // `contains` comes first because operator[] on a const JSON object must not be given a missing
    // key.
    const json* entries = list.is_object() && list.contains("languages") ? &list["languages"] : nullptr;
    if (!entries || !entries->is_array() || entries->empty()) {
        Add(listFile, 0, "", "lists no languages");
        return;
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const json& entry = (*entries)[i];
        const json* asset =
            entry.is_object() && entry.contains("languageTextAsset") ? &entry["languageTextAsset"] : nullptr;
        if (!asset || !asset->is_string() || asset->get<std::string>().empty()) {
            Add(listFile, i + 1, "field languageTextAsset", "names no language file");
            continue;
        }
        const std::string file = asset->get<std::string>();
        std::string lines;
        // A file that cannot be read is not added to `languageFiles_`, so its texts are not also
        // reported one by one as missing.
        if (!Read(file, lines)) continue;
        std::size_t badAt = 0;
        if (!ValidUtf8(lines, badAt)) {
            std::size_t line = 1;
            for (std::size_t k = 0; k < badAt; ++k) line += lines[k] == '\n';
            Add(file, line, "", "is not UTF-8 text");
        }
        std::vector<std::string> split = CsvLoader::SplitLines(lines);
        // Drops only the empty piece after the final line feed. Rows would not do here: the index
        // of a line is its key number, so the blank lines must keep their places and their count.
        if (!split.empty() && split.back().empty()) split.pop_back();
        if (split.size() < static_cast<std::size_t>(kLanguageKeyCount))
            Add(file, 0, "",
                "has " + std::to_string(split.size()) + " lines for " + std::to_string(kLanguageKeyCount) +
                    " text keys");
        languageFiles_.push_back({file, std::move(split)});
    }
    // The first English entry is the reference (pointers only once the list stops growing).
    std::string englishFile;
    for (const json& entry : *entries)
        if (entry.is_object() && entry.contains("language") &&
            entry["language"] == LanguageNumbers::English && entry.contains("languageTextAsset") &&
            entry["languageTextAsset"].is_string()) {
            englishFile = entry["languageTextAsset"].get<std::string>();
            break;
        }
    // Matched by file name rather than by index, since skipped entries make the positions here
    // differ from those in the list. If the English file is listed but could not be read,
    // `english_` stays null and Read has already recorded why.
    for (const LanguageFile& language : languageFiles_)
        if (!englishFile.empty() && language.file == englishFile) english_ = &language;
    if (englishFile.empty())
        Add(listFile, 0, "", "lists no English file (language 10), the reference of every text");
}

// ---- scenes and templates ----------------------------------------------------------

void ContentValidator::CheckScenes() {
    std::error_code ec;
    std::set<std::string> worlds;
    // Picks up World files on disk even if the game does not open them. A missing directory sets
    // `ec` and the loop does not run; the needed scenes below are then reported as missing.
    for (fs::directory_iterator it(root_ / "scenes", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->path().extension() != ".json") continue;
        if (name.starts_with("World")) worlds.insert("scenes/" + name);
    }
    json mainScene;
    for (const char* needed : {"scenes/Loading.json", "scenes/MainScene.json"}) {
        std::string text;
        if (!Read(needed, text)) continue;
        json scene = json::parse(text, nullptr, false);
        if (scene.is_discarded() || !scene.is_object() || !scene.contains("objects") ||
            !scene["objects"].is_array()) {
            Add(needed, 0, "", "is not a scene (a JSON object with an \"objects\" list)");
            continue;
        }
        // Only the main scene is kept for the thresholds; if it could not be used, `mainScene`
        // stays null and one world is assumed.
        if (std::string_view(needed).ends_with("MainScene.json")) mainScene = std::move(scene);
    }
    // The worlds the game can open: one per entry of the main scene's opening thresholds.
    std::size_t opened = 1;
    if (const json* kills =
            mainScene.is_object() ? FindComponentField(mainScene, "bossKillsForOpenWorld") : nullptr;
        kills && kills->is_array() && !kills->empty())
        opened = kills->size();
    // Three thresholds require World1 to World3. The set merges these with the files found above,
    // so each is checked once, and a required world that is not on disk is reported by Read inside
    // CheckWorld.
    for (std::size_t n = 1; n <= opened; ++n) worlds.insert("scenes/World" + std::to_string(n) + ".json");
    for (const std::string& world : worlds) CheckWorld(world);
}

namespace {
// A collider that blocks and is moved by nothing: scenery. Triggers and bodies are left alone.
bool SolidWithoutBody(const json& object) {
    // A body may be listed after the collider, so `solid` is only noted and the loop runs to the
    // end: a BoxCollider followed by a Rigidbody gives false. A collider without `isTrigger`
    // counts as blocking.
    const auto list = object.find("components");
    if (list == object.end() || !list->is_array()) return false;
    bool solid = false;
    for (const json& c : *list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const std::string type = c["type"].get<std::string>();
        if (type == "Rigidbody") return false;
        solid =
            solid || (type.ends_with("Collider") && type != "WheelCollider" && !c.value("isTrigger", false));
    }
    return solid;
}
}  // namespace

void ContentValidator::CheckWorld(const std::string& file) {
    std::string text;
    if (!Read(file, text)) return;
    const json scene = json::parse(text, nullptr, false);
    if (scene.is_discarded() || !scene.is_object() || !scene.contains("objects") ||
        !scene["objects"].is_array()) {
        Add(file, 0, "", "is not a scene (a JSON object with an \"objects\" list)");
        return;
    }
    // Counts component types over the scene and the templates it uses. A template used by two
    // objects is counted twice, though it is read once.
    std::map<std::string, int> components;
    int ground = 0;
    std::map<std::string, json> copied;  // templates read once
    // A std::function because the lambda calls itself for templates. `depth` counts the template
    // steps away from the scene, not the nesting of children, which EachObject limits on its own.
    const std::function<void(const json&, int)> count = [&](const json& root, int depth) {
        EachObject(root, [&](const json& object) {
            const bool isGround = object.value("tag", "") == "Ground";
            bool collides = false;
            if (auto list = object.find("components"); list != object.end() && list->is_array())
                for (const json& c : *list)
                    if (c.is_object() && c.contains("type") && c["type"].is_string()) {
                        const std::string type = c["type"].get<std::string>();
                        ++components[type];
                        collides = collides || type.ends_with("Collider");
                    }
            // The tag and the collider must sit on the same object; a tagged parent with a
            // collider only on its child does not count as ground.
            ground += isGround && collides;
            // Depth 0 restricts this to objects written in the scene itself, children included;
            // those that come from templates are not tested.
            if (depth == 0 && !object.value("static", false) && SolidWithoutBody(object))
                Add(file, 0, "",
                    "object \"" + object.value("name", "") +
                        "\": a solid collider without a rigid body must be static scenery, or the "
                        "navigation mesh is baked through it and zombies stick against it");
            // The limit ends templates that name each other in a circle: the chain is followed at
            // most 8 templates deep.
            if (auto t = object.find("template"); depth < 8 && t != object.end() && t->is_string()) {
                const std::string name = t->get<std::string>();
                // A name without a file is left out of the map and passed over, so an unknown
                // template adds nothing to the counts and is not reported here.
                if (!copied.contains(name) && TemplateExists(name)) {
                    std::ifstream in(root_ / "templates" / (name + ".json"), std::ios::binary);
                    copied[name] = json::parse(in, nullptr, false);
                }
                // The call can add entries to `copied` while this element is still being walked.
                // That works because std::map keeps references valid on insertion; a container
                // that moves its elements would break it. A template that failed to parse is not
                // an object, and EachObject skips it.
                if (auto it = copied.find(name); it != copied.end()) count(it->second, depth + 1);
            }
        });
    };
    for (const json& root : scene["objects"]) count(root, 0);
    if (ground == 0) Add(file, 0, "", "has no ground (an object tagged \"Ground\" with a collider)");
    // operator[] creates a zero entry for a type that was never seen, so absent and zero come to
    // the same thing.
    if (components["ZombiesSpawn"] == 0)
        Add(file, 0, "", "has no entry points for the zombies (ZombiesSpawn)");
    if (components["StartPoint"] == 0) Add(file, 0, "", "has no start marker for the squad (StartPoint)");
}

void ContentValidator::CheckTemplates() {
    std::error_code ec;
    const fs::path dir = root_ / "templates";
    // Goes into sub-directories, since template names may contain them.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // Made relative to the root with forward slashes, so that Read can take it and problems
        // show the same form of path on every platform.
        const std::string file = fs::relative(it->path(), root_, ec).generic_string();
        std::string text;
        if (!Read(file, text)) continue;
        const json object = json::parse(text, nullptr, false);
        // Only the outer shape is tested: a file holding a list is reported, while the components
        // and children inside an object are not looked at here.
        if (object.is_discarded() || !object.is_object())
            Add(file, 0, "", "is not a template (one JSON object)");
    }
}
