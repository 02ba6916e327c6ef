// `vexlings ui` drives the real screens headless: a language switch through the options shows in the
// dump, an expectation that does not hold and a missing widget each fail with one line naming it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Runs the program's `ui` command as separate processes and judges each run by its exit code and
// output. The fixture empties a temporary folder before a test and removes it afterwards, and Ui
// points each command at the same "data" folder inside it. That folder is the only state the runs
// share, so a language chosen in one run is still set in the next. The order of the runs therefore
// matters: the third can only fail its expectation because the second chose Japanese.
class UiCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; a folder left behind
        // under a reused id is cleared before use.
        dir_ = fs::temp_directory_path() / ("vexlings-ui-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Ui(const std::string& steps) {
        return "--data-dir '" + (dir_ / "data").string() + "' -q ui " + steps;
    }
    fs::path dir_;
};

TEST_F(UiCommand, TheLanguageListChangesEveryTextAndBadStepsNameTheirPath) {
    const fs::path dump = dir_ / "menu.json";
    const ProgramRun english =
        RunVexlings(Ui("press MainMenu/Menu/ButtonOptions press MainMenu/PopUps/Options/ButtonLanguage "
                       "press MainMenu/PopUps/Languages/English press MainMenu/PopUps/Languages/ButtonClose "
                       "expect MainMenu/Menu/ButtonPlay Play --dump '" +
                       dump.string() + "'"));
    ASSERT_EQ(english.exitCode, 0) << english.output;
    const nlohmann::json widgets = nlohmann::json::parse(std::ifstream(dump));
    // Without this flag a dump that lacks the button would pass, as the checks in the loop would
    // never run.
    bool play = false;
    for (const auto& widget : widgets)
        if (widget["path"] == "MainMenu/Menu/ButtonPlay") {
            play = true;
            EXPECT_EQ(widget["type"], "Button");
            EXPECT_EQ(widget["interactable"], true);
            EXPECT_EQ(widget["rect"].size(), 4u);
        }
    EXPECT_TRUE(play);

    const ProgramRun japanese =
        RunVexlings(Ui("press MainMenu/Menu/ButtonOptions press MainMenu/PopUps/Options/ButtonLanguage "
                       "press MainMenu/PopUps/Languages/Japanese expect MainMenu/Menu/ButtonPlay プレイ"));
    EXPECT_EQ(japanese.exitCode, 0) << japanese.output;

    const ProgramRun wrong = RunVexlings(Ui("expect MainMenu/Menu/ButtonPlay Play"));  // still Japanese
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("expected \"Play\" at MainMenu/Menu/ButtonPlay"), std::string::npos)
        << wrong.output;

    const ProgramRun missing = RunVexlings(Ui("press MainMenu/Menu/NoSuchButton"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("not found: MainMenu/Menu/NoSuchButton"), std::string::npos)
        << missing.output;
}

}  // namespace
