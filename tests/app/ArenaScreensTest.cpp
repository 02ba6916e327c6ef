// A ranked match started from the real screens takes the screen from the main menu and brings the
// HUD with its screen-edge pointers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Gives the test a scratch directory named after the process id. The program's data lives in its
// "data" child, so the edited record and the widget dump sit beside the data directory and not
// inside it.
class ArenaScreens : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vexlings-arena-ui-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The trailing space lets a command be appended directly; the single quotes keep a path with
    // spaces as one shell argument.
    std::string Data() const { return "--data-dir '" + (dir_ / "data").string() + "' -q "; }
    fs::path dir_;
};

TEST_F(ArenaScreens, TheRankedMatchHidesTheMenuAndShowsThePointers) {
    // A first start makes the record; the player is then raised to level 20, which opens the mode.
    ASSERT_EQ(RunVexlings(Data() + "ui wait 1").exitCode, 0);
    const ProgramRun shown = RunVexlings(Data() + "save show");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    nlohmann::json record = nlohmann::json::parse(shown.output);
    // Only this field changes, so the record handed back keeps the other values just as the
    // program printed them.
    record["experience"] = 131500;
    const fs::path edited = dir_ / "record.json";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next run reads it.
    std::ofstream(edited) << record.dump();
    const ProgramRun put = RunVexlings(Data() + "save put '" + edited.string() + "'");
    ASSERT_EQ(put.exitCode, 0) << put.output;

    const fs::path dump = dir_ / "arena.json";
    const ProgramRun run =
        RunVexlings(Data() +
                    "ui press MainMenu/Menu/ButtonArena press MainMenu/RatingGames/CarMode/ButtonPlay "
                    "wait 6 --dump '" +
                    dump.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> paths;
    for (const auto& widget : nlohmann::json::parse(std::ifstream(dump))) paths.push_back(widget["path"]);
    auto has = [&](const std::string& path) {
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    };
    // Being hidden is checked as absence: the button's path must not occur in the dump at all.
    EXPECT_FALSE(has("MainMenu/Menu/ButtonPlay"));
    EXPECT_FALSE(has("MainMenu/Menu/ButtonArena"));
    EXPECT_TRUE(has("MainMenu/PlayUI/ButtonPause"));
    for (const char* pointer : {"CarPointer", "FuelPointer", "SurvivorPointer"})
        EXPECT_TRUE(has(std::string("MainMenu/PlayUI/Pointers/") + pointer)) << pointer;
}

}  // namespace
