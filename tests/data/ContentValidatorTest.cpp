// Content is checked before the game uses it: the shipped content passes, and each kind of damage
// the game could not live with is named by file, row and column.
#include "data/ContentValidator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings and stray bytes as they are, so a file read here and written back
// later is identical.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the validator reads it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Changes only the first occurrence. If the wanted text is not there the test fails at once;
// otherwise a change in the shipped content could leave a case with no damage in it and a
// misleading result.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The tests share one temporary copy, made once for the suite. Damage is done only to that copy,
// one file at a time, so each change must be undone before the next check.
class ContentValidatorTest : public ::testing::Test {
protected:
    // A copy of what the validator reads from the shipped content.
    static void SetUpTestSuite() {
        shipped = fs::path(VEXLINGS_CONTENT_DIR);
        // The process number in the name keeps test programs that run at the same time out of each
        // other's folder. Anything left under that name is removed first.
        copy = fs::temp_directory_path() / ("vexlings-content-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const char* folder : {"tables", "languages", "scenes", "templates"})
            fs::copy(shipped / folder, copy / folder, fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { fs::remove_all(copy); }

    // The problems with `file` changed by `change`; the file is put back afterwards.
    static std::vector<std::string> With(const std::string& file,
                                         const std::function<std::string(std::string)>& change) {
        const fs::path path = copy / file;
        const bool existed = fs::exists(path);
        const std::string original = existed ? Read(path) : "";
        const std::string changed = change(original);
        // The text "<delete>" is a signal from the change function and is not written: the file is
        // removed instead. Writing the original back later creates it again.
        if (changed == "<delete>")
            fs::remove(path);
        else
            Write(path, changed);
        std::vector<std::string> lines;
        // A new validator checks the whole copy, not just the changed file, because damage in one
        // file can show up in another: a text missing from a language file is reported at the
        // scene object that uses it.
        for (const auto& problem : ContentValidator(copy).CheckAll()) lines.push_back(problem.Describe());
        if (existed) Write(path, original);
        return lines;
    }

    static inline fs::path shipped, copy;
};

TEST_F(ContentValidatorTest, TheShippedContentPasses) {
    std::vector<std::string> lines;
    // Checks the shipped folder itself, not the copy. Taking the first line for the message is
    // fine even when the list is empty, as the message is built only on failure.
    for (const auto& problem : ContentValidator(shipped).CheckAll()) lines.push_back(problem.Describe());
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(ContentValidatorTest, EachDamageIsNamedWhereItLies) {
    struct Case {
        std::string file;
        std::function<std::string(std::string)> change;
        // Part of a problem's description; one matching line is enough. A change may cause several
        // problems, which is why the same emptied World1 scene appears three times with different
        // expectations.
        std::string expected;
    };
    // The returned function runs long after this call has ended, so it captures both texts by
    // value.
    const auto replace = [](std::string from, std::string to) {
        return [=](std::string text) { return Replaced(std::move(text), from, to); };
    };
    // Some changes depend on details of the text. Dropping the last line of SurvivorDamage.csv
    // searches backwards from just before the final line feed, which leaves 149 lines. The key 13
    // is matched with its line feed so that a longer number such as 130 is not hit. The Korean
    // text is replaced by an empty line, not removed, so the texts after it keep their numbers and
    // only 237 is missing.
    const std::vector<Case> cases = {
        {"tables/Experience.csv", replace("3,740", "3,0"),
         "tables/Experience.csv row 3 column 2: 0 is not above"},
        {"tables/Experience.csv", replace("2,150", "2,nan"),
         "tables/Experience.csv row 2 column 2: \"nan\" is not a number"},
        {"tables/Experience.csv", replace("1,0", "1,-131000"), "row 1 column 2: level 1 must start at 0"},
        {"tables/Experience.csv", [](std::string) { return "\n"; }, "tables/Experience.csv: has no levels"},
        {"tables/Experience.csv", [](std::string t) { return t + "junk\n"; }, "row 21: has no second field"},
        {"tables/SurvivorPowers.csv", replace("100,110,90", "100,-110,90"),
         "tables/SurvivorPowers.csv row 1 column 2: the power -110 is not positive"},
        {"tables/SurvivorDamage.csv",
         [](std::string t) { return t.substr(0, t.rfind('\n', t.size() - 2) + 1); },
         "SurvivorDamage.csv: has 149 lines"},
        {"tables/SurvivorLevels.csv", replace("50,65", "50,abc"),
         "tables/SurvivorLevels.csv row 1 column 2: \"abc\" is not a whole number"},
        {"tables/SurvivorLevels.csv", replace("50,65", "50,0"),
         "row 1 column 2: the upgrade cost 0 is not positive"},
        {"tables/MoneyBox.csv", replace("2,620", "2,0"),
         "tables/MoneyBox.csv row 2 column 2: the coins 0 are not positive"},
        {"tables/Achievements.csv",
         replace("New_friends;Open_Lonely_Max;1;1;", "New_friends;Open_Lonely_Max;1;0;"),
         "Achievements.csv row 1 column 5: the target count is not positive"},
        {"tables/survivors.json", replace("\"heroType\": 1", "\"heroType\": 2"),
         "tables/survivors.json row 2 field heroType: must be 1 (SHOTGUN)"},
        {"tables/zombieTemplateData.json", replace("\"health\": ", "\"health\": -"),
         "tables/zombieTemplateData.json row 1 field health"},
        {"tables/zombieTemplateData.json", [](std::string) { return "{"; },
         "tables/zombieTemplateData.json: is not a JSON list"},
        {"tables/dailyBonus.json", [](std::string) { return "[]"; }, "tables/dailyBonus.json: has 0 days"},
        {"scenes/World1.json", [](std::string) { return "{\"objects\": []}"; },
         "scenes/World1.json: has no ground"},
        {"scenes/World1.json", [](std::string) { return "{\"objects\": []}"; },
         "scenes/World1.json: has no entry points"},
        {"scenes/World1.json", [](std::string) { return "{\"objects\": []}"; },
         "scenes/World1.json: has no start marker"},
        {"scenes/World2.json", [](std::string) { return "not json"; }, "scenes/World2.json: is not a scene"},
        {"scenes/World3.json",
         replace("\"name\": \"Supply Crates\",\n          \"static\": true,", "\"name\": \"Supply Crates\","),
         "scenes/World3.json: object \"Supply Crates\": a solid collider without a rigid body must be "
         "static"},
        {"scenes/World5.json", [](std::string) { return "<delete>"; }, "scenes/World5.json: is missing"},
        {"languages/Korean.txt", [](std::string t) { return t.substr(0, 100); },
         "languages/Korean.txt: has "},
        {"languages/English.txt", [](std::string t) { return "\xff\xfe" + t; },
         "languages/English.txt row 1: is not UTF-8 text"},
        {"templates/ZombieCop.json", [](std::string) { return "[1, 2"; },
         "templates/ZombieCop.json: is not a template"},
        // Texts named by the content: by key, and by their English words.
        {"templates/ui/MainMenu.json", replace("\"key\": 13\n", "\"key\": 143\n"),
         "templates/ui/MainMenu.json object MainMenu/Menu/ButtonPlay/Text field key: 143 is not a text key"},
        {"tables/survivors.json", replace("\"heroStory\": 20,", "\"heroStory\": 999,"),
         "tables/survivors.json field heroStory: 999 is not a text key"},
        {"scenes/MainScene.json", replace("\"Harbour\"", "\"Harbor\""),
         "scenes/MainScene.json object GameManager field worldNames: \"Harbor\" is no text of "
         "languages/English.txt"},
        {"templates/DailyBoss.json", replace("\"Carl\"", "\"Karl\""), "field myNameIs: \"Karl\" is no text"},
        {"languages/Korean.txt", replace("\n교외\n", "\n\n"),
         "object GameManager field worldNames: text 237 (\"Suburbs\") is missing from languages/Korean.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::vector<std::string> lines = With(c.file, c.change);
        bool found = false;
        // Searches all problems, since the expected one need not come first.
        for (const std::string& line : lines) found = found || line.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << (lines.empty() ? "no problem found" : lines.front());
    }
    // Guards the cases against each other: a file left damaged would add its problems to every
    // later check.
    EXPECT_TRUE(ContentValidator(copy).CheckAll().empty()) << "every file was put back";
}

}  // namespace
