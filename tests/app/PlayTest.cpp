// `vexlings play` as a player runs it: whole headless matches from a data directory, their report,
// progress kept between runs, and the same matches for the same seed and data.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DirectoryLock.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out;  // stdout only: the runner's lines
    std::string err;  // stderr, when asked for
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program; its stderr goes to `errFile` when one is given.
ProgramRun Vexlings(const std::string& args, const fs::path& errFile = {}) {
    ProgramRun run;
    const std::string command = std::string("'") + VEXLINGS_BINARY + "' " + args + " 2>" +
                                (errFile.empty() ? std::string("/dev/null") : "'" + errFile.string() + "'");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) run.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errFile.empty()) run.err = ReadText(errFile);
    return run;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

class PlayTest : public ::testing::Test {
protected:
    PlayTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::temp_directory_path() / "vexlings_play" /
               (std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    ~PlayTest() override { fs::remove_all(base); }

    std::string Play(const fs::path& dataDir, const std::string& args) const {
        return "play --data-dir '" + dataDir.string() + "' --progress 0 " + args;
    }

    fs::path base;
};

TEST_F(PlayTest, SameSeedAndSameDataGiveTheSameMatches) {
    // A player who has been through the first run, kept aside. Each run gets a fresh copy of that
    // data in the place it was played in (the save record is stored under its directory's path).
    const fs::path copy = base / "data";
    const fs::path played = base / "played";
    ASSERT_EQ(Vexlings(Play(copy, "--seed 4")).exitCode, 0);
    fs::rename(copy, played);
    for (const char* report : {"a.json", "b.json"}) {
        fs::remove_all(copy);
        fs::copy(played, copy, fs::copy_options::recursive);
        const ProgramRun run =
            Vexlings(Play(copy, "--seed 17 --matches 2 --report '" + (base / report).string() + "'"));
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out.find("First run"), std::string::npos) << "the copy starts as the same player:\n"
                                                                << run.out;
    }
    const nlohmann::json a = ReadJson(base / "a.json");
    const nlohmann::json b = ReadJson(base / "b.json");
    ASSERT_TRUE(a.is_array()) << a;
    ASSERT_EQ(a.size(), 2u);
    for (const nlohmann::json& match : a)
        for (const char* key : {"duration_s", "points", "coins", "experience", "kills", "bosses", "freed"})
            EXPECT_TRUE(match.contains(key)) << key << " missing from " << match;
    EXPECT_TRUE(a[0]["kills"].is_object());
    EXPECT_GT(a[0]["duration_s"].get<double>(), 0.0);
    // Frame costs are timings of this machine; the rest of a report is the match itself.
    const auto withoutTimings = [](nlohmann::json report) {
        for (nlohmann::json& match : report) {
            for (const char* key : {"mean", "p99", "max", "over_2ms"})
                EXPECT_TRUE(match["frame_ms"].contains(key)) << key << " missing from " << match;
            match.erase("frame_ms");
        }
        return report;
    };
    EXPECT_EQ(withoutTimings(a), withoutTimings(b)) << "same seed, same data, different matches";
}

TEST_F(PlayTest, ProgressCarriesOverBetweenRuns) {
    const fs::path data = base / "data";
    const ProgramRun first = Vexlings(Play(data, "--seed 2"));
    ASSERT_EQ(first.exitCode, 0) << first.out;
    // A first launch: the notice, the loading screen, the tutorial played to its reward, then the match.
    for (const char* line :
         {"First launch: the notice is shown; accepting it.", "Loading screen up after",
          "First run: playing the tutorial.", "Tutorial over (finished)", "player level 2.", "Match 1 over"})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << " in:\n" << first.out;

    const auto gamesPlayed = [&] {
        const ProgramRun show = Vexlings("save show --data-dir '" + data.string() + "'");
        EXPECT_EQ(show.exitCode, 0) << show.out;
        const auto record = nlohmann::json::parse(show.out, nullptr, false);
        return record.is_object() ? record.value("gamesPlayed", -1) : -1;
    };
    const auto heroLevels = [&] {
        const auto record = nlohmann::json::parse(
            Vexlings("save show --data-dir '" + data.string() + "'").out, nullptr, false);
        std::vector<int> levels;
        if (record.is_object())
            for (const nlohmann::json& hero : record["heroData"])
                levels.push_back(hero.value("currentLevel", -1));
        return levels;
    };
    const int afterFirst = gamesPlayed();
    EXPECT_GE(afterFirst, 1);
    const std::vector<int> levels = heroLevels();

    // Held back from buying, the squad comes out of two more matches as it went in.
    const ProgramRun second = Vexlings(Play(data, "--seed 2 --matches 2 --no-upgrades"));
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(second.out.find("bought:"), std::string::npos) << second.out;
    EXPECT_EQ(heroLevels(), levels);
    EXPECT_EQ(second.out.find("tutorial"), std::string::npos) << "the tutorial was done:\n" << second.out;
    EXPECT_EQ(second.out.find("notice"), std::string::npos) << "the notice was accepted:\n" << second.out;
    EXPECT_NE(second.out.find("Match 2 over"), std::string::npos) << second.out;
    EXPECT_EQ(gamesPlayed(), afterFirst + 2);
}

TEST_F(PlayTest, AMatchOverTheCapIsLeftWithAClearLine) {
    const fs::path report = base / "report.json";
    const ProgramRun run =
        Vexlings(Play(base / "data", "--max-minutes 0.25 --report '" + report.string() + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("still going at the cap of 0:15"), std::string::npos) << run.out;
    const nlohmann::json matches = ReadJson(report);
    // A fresh data directory: the tutorial leads the report, played to its end, then the match.
    ASSERT_EQ(matches.size(), 2u) << matches;
    EXPECT_EQ(matches[0]["mode"], "tutorial");
    EXPECT_EQ(matches[0]["ended"], "finished");
    EXPECT_EQ(matches[1]["ended"], "time cap");
    EXPECT_NEAR(matches[1]["duration_s"].get<double>(), 15.0, 0.1);
}

TEST_F(PlayTest, BadArgumentsFailWithAMessageBeforeAnyMatch) {
    fs::create_directories(base / "empty");
    std::ofstream(base / "file") << "x";
    const std::string noDir = (base / "no" / "such" / "dir").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--matches 0", "--matches"},
        {"--max-minutes 0", "out of range"},
        {"--max-minutes nan", "is not a number"},
        {"--max-minutes 1e308", "out of range"},
        {"--progress nan", "is not a number"},
        {"--progress -1", "out of range"},
        {"--seed -1", "the seed must be a whole number"},
        {"--seed 18446744073709551616", "out of range"},
        {"--report '" + noDir + ".json'", "cannot write the report " + noDir + ".json"},
        {"--data-dir ''", "an empty path names no directory"},
        {"--log-file '" + noDir + "/log'", "cannot open the log file"},
        {"--content-dir '" + noDir + "'", "the content directory " + noDir + " does not exist"},
        {"--content-dir '" + (base / "empty").string() + "'", "is empty"},
        {"--content-dir '" + (base / "file").string() + "'", "is not a directory"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const ProgramRun run = Vexlings(Play(base / "data", args + " --quiet"), base / "err");
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Match 1"), std::string::npos) << run.out;
    }
}

// One writer per data directory: a second one changes nothing and says who holds it.
TEST_F(PlayTest, ASecondWriterIsTurnedAwayWithStatusThree) {
    const fs::path data = base / "data";
    engine::DirectoryLock held;
    ASSERT_EQ(held.Acquire(data), engine::DirectoryLock::Outcome::Taken);
    const ProgramRun run = Vexlings(Play(data, "--quiet"), base / "err");
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("the data directory " + data.string() + " is in use by process " +
                           std::to_string(::getpid())),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Match 1"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(data / "prefs.txt"));
    held.Release();
    EXPECT_EQ(Vexlings(Play(data, "--quiet")).exitCode, 0);
}

TEST_F(PlayTest, ADataDirectoryThatIsAFileIsRefusedBeforeAnyMatch) {
    std::ofstream(base / "file") << "not a directory";
    const ProgramRun run = Vexlings(Play(base / "file", ""), base / "err");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find((base / "file").string() + " is not a directory"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Match 1"), std::string::npos) << run.out;
    EXPECT_EQ(ReadText(base / "file"), "not a directory");
}

// The disk fills up during a match (a file size limit put on the running game): the summary says the
// credit was not stored and the run fails, with a line on stderr even with --quiet.
TEST_F(PlayTest, AMatchWhoseCreditCannotBeStoredFailsEvenWhenQuiet) {
    const fs::path data = base / "data";
    ASSERT_EQ(Vexlings(Play(data, "--quiet")).exitCode, 0);
    const auto gamesPlayed = [&] {
        const auto record = nlohmann::json::parse(
            Vexlings("save show --data-dir '" + data.string() + "'").out, nullptr, false);
        return record.is_object() ? record.value("gamesPlayed", -1) : -1;
    };
    const int before = gamesPlayed();
    ASSERT_GE(before, 1);

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t game = ::fork();
    if (game == 0) {
        // Both into the pipe: a file would be held to the limit too.
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        const std::string dir = data.string();
        ::execl(VEXLINGS_BINARY, VEXLINGS_BINARY, "play", "--data-dir", dir.c_str(), "--progress", "0",
                "--matches", "3", "--quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    std::string seen;
    char line[4096];
    while (std::fgets(line, sizeof line, lines)) {
        seen += line;
        if (std::string_view(line).starts_with("Match 1: play.")) {
            const rlimit full{1, 1};
            ::prlimit(game, RLIMIT_FSIZE, &full, nullptr);
        }
    }
    std::fclose(lines);
    int status = 0;
    ::waitpid(game, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << "\n" << seen;
    EXPECT_EQ(WEXITSTATUS(status), 1) << seen;
    EXPECT_NE(seen.find("the credit of this match was NOT stored"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Match 2"), std::string::npos) << "no match is played on after a lost credit";
    EXPECT_NE(seen.find("vexlings play: the credit of match 1 was not stored: "), std::string::npos) << seen;
    EXPECT_EQ(gamesPlayed(), before) << "the store stays whole, without the lost match";
}

// Bad content stops the program before the record is loaded or written: a table that would have
// rewritten the player's experience, named by file, row and column.
TEST_F(PlayTest, BadContentStopsTheProgramBeforeTheRecordIsTouched) {
    const fs::path data = base / "data";
    ASSERT_EQ(Vexlings(Play(data, "--quiet")).exitCode, 0);
    const std::string store = ReadText(data / "prefs.txt");
    const fs::path content = base / "content";
    fs::copy(VEXLINGS_CONTENT_DIR, content, fs::copy_options::recursive);
    std::string table = ReadText(content / "tables" / "Experience.csv");
    table.replace(table.find("3,740"), 5, "3,0");
    std::ofstream(content / "tables" / "Experience.csv", std::ios::binary) << table;

    const ProgramRun run =
        Vexlings(Play(data, "--quiet --content-dir '" + content.string() + "'"), base / "err");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.err.find("bad content: " + (content / "tables" / "Experience.csv").string() + " row 3 column 2"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Booted"), std::string::npos) << run.out;
    EXPECT_EQ(ReadText(data / "prefs.txt"), store);
}

}  // namespace
