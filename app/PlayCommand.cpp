// `vexlings play`: plays headless matches with the autopilot.
//   play [--matches N] [--seed S] [--realtime] [--max-minutes M] [--progress SECONDS] [--arena]
//        [--no-upgrades] [--report FILE]
// The game boots from the data directory (--data-dir, a global option; default the game's own), so
// progress carries over between runs. Progress lines and a summary per match go to stdout, the
// game's log to stderr (or --log-file). The same seed and data give the same matches.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "data/DataLoader.h"
#include "engine/Application.h"
#include "engine/DurableFile.h"
#include "engine/PlayerPrefs.h"
#include "flow/MatchReport.h"
#include "flow/MatchRunner.h"

namespace {

// The cap of a match: from well under a second to a week of game time.
constexpr double kMinMatchMinutes = 0.01;
constexpr double kMaxMatchMinutes = 7 * 24 * 60;
// Progress lines: none (0), or from ten a second to one a day.
constexpr double kMinProgressSeconds = 0.1;
constexpr double kMaxProgressSeconds = 24 * 60 * 60;

struct PlayArgs {
    int matches = 1;
    std::uint64_t seed = 1;
    bool realTime = false;
    double maxMinutes = 60;
    double progressEvery = 5;
    std::string report;
    bool arena = false;
    bool noUpgrades = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "vexlings play: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    if (line.empty() || line.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Written through a temporary file, so a failed write leaves no half a report.
void WriteReport(const std::string& path, const std::vector<MatchSummary>& matches) {
    std::string error;
    if (!engine::DurableFile::Replace(path, ReportJson(matches).dump(2) + "\n", error))
        Fail("cannot write the report " + path + ": " + error);
}

std::string UpgradesLine(const MatchSummary& match) {
    std::string line = "  bought:";
    for (const auto& [hero, levels] : match.upgrades) line += " " + hero + " +" + std::to_string(levels);
    line += "; heroes open:";
    for (const std::string& hero : match.heroes_open) line += " " + hero;
    return line;
}

void Play(const PlayArgs& args) {
    CheckContentDirectory("play");
    const engine::DirectoryLock lock = LockDataDirectory("play");
    // A report that can't be written is found before the first match, not after it.
    if (!args.report.empty()) WriteReport(args.report, {});
    PrintLine("Data directory: " + engine::Application::persistentDataPath());
    MatchRunner runner(RunnerOptions{.seed = args.seed,
                                     .realTime = args.realTime,
                                     .maxMinutes = args.maxMinutes,
                                     .progressEvery = args.progressEvery,
                                     .arena = args.arena,
                                     .buyUpgrades = !args.noUpgrades,
                                     .print = PrintLine});
    if (!runner.Boot())
        Fail(DataLoader::startupError.empty() ? "the game did not come up"
                                              : "the game did not start: " + DataLoader::startupError);
    // The start-up stores the record at once: a store that can't be written is found before any match.
    if (const std::string& error = engine::PlayerPrefs::Current().lastSaveError(); !error.empty())
        Fail("progress can't be stored in " + engine::Application::persistentDataPath() + ": " + error);
    std::vector<MatchSummary> matches;
    // A first run's tutorial leads the report; it is not one of the counted matches.
    if (runner.tutorial()) matches.push_back(*runner.tutorial());
    for (int n = 1; n <= args.matches; ++n) {
        matches.push_back(runner.PlayMatch(n));
        if (matches.back().ended == MatchSummary::kNoPlay) {
            if (!args.report.empty()) WriteReport(args.report, matches);
            Fail("match " + std::to_string(n) + " could not be started from the main menu");
        }
        const bool back = runner.ReturnToIdle(&matches.back());
        if (!matches.back().upgrades.empty()) PrintLine(UpgradesLine(matches.back()));
        if (!args.report.empty()) WriteReport(args.report, matches);
        if (const std::string& error = matches.back().notStored; !error.empty())
            Fail("the credit of match " + std::to_string(n) + " was not stored: " + error);
        if (!back) Fail("the game did not return to the idle world after match " + std::to_string(n));
    }
    PrintLine(runner.stats().Describe());
    runner.Shutdown();
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
    auto args = std::make_shared<PlayArgs>();
    CLI::App* play = app.add_subcommand("play", "Play headless matches with the autopilot");
    play->add_option("--matches", args->matches, "Matches to play, one after another")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    play->add_option("--seed", args->seed, "Seed of the game's random source")
        ->check(SeedNumber())
        ->capture_default_str();
    play->add_flag("--realtime", args->realTime, "Run at wall-clock speed instead of as fast as possible");
    play->add_option("--max-minutes", args->maxMinutes,
                     "Cap of one match in game minutes; a match still going is left from the pause menu")
        ->check(FiniteBetween(kMinMatchMinutes, kMaxMatchMinutes))
        ->capture_default_str();
    play->add_option("--progress", args->progressEvery, "Game seconds between progress lines (0: none)")
        ->check(FiniteBetween(kMinProgressSeconds, kMaxProgressSeconds, true))
        ->capture_default_str();
    play->add_flag("--arena", args->arena, "Play ranked car matches (the arena) instead of world runs");
    play->add_flag("--no-upgrades", args->noUpgrades,
                   "Buy no hero levels between matches: the squad stays as the record has it");
    play->add_option("--report", args->report, "Write the match summaries to FILE as JSON")
        ->type_name("FILE");
    play->callback([args] { Play(*args); });
}
