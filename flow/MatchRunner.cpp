#include "flow/MatchRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "menu/GUI.h"

namespace {

constexpr const char* kLoadingScene = "Loading";
constexpr const char* kMainScene = "MainScene";
// The loading screen starts the main scene half a second after the data holder let it go on; give
// it twice that before loading the main scene on its behalf.
constexpr double kMainSceneGrace = 1.0;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string Clock(double seconds) {
    const int whole = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

bool SquadStands() {
    const GameManager* game = GameManager::instance;
    return game && !game->survivors.empty();
}

}  // namespace

double FrameStats::meanMicros() const {
    if (frameMicros.empty()) return 0;
    return std::accumulate(frameMicros.begin(), frameMicros.end(), 0.0) /
           static_cast<double>(frameMicros.size());
}

double FrameStats::percentileMicros(double p) const {
    if (frameMicros.empty()) return 0;
    std::vector<float> sorted = frameMicros;
    const auto rank =
        static_cast<std::size_t>(std::clamp(std::ceil(p / 100.0 * static_cast<double>(sorted.size())) - 1.0,
                                            0.0, static_cast<double>(sorted.size() - 1)));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end());
    return sorted[rank];
}

std::string FrameStats::Describe() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Speed: %.0f game s in %.2f CPU s (%.0fx real time); frame mean %.3f ms, p99 %.3f ms over "
                  "%zu frames",
                  gameSeconds, cpuSeconds, gameSecondsPerCpuSecond(), meanMicros() / 1000.0,
                  percentileMicros(99) / 1000.0, frameMicros.size());
    return text;
}

MatchRunner::MatchRunner(RunnerOptions options) : options_(std::move(options)) {}

MatchRunner::~MatchRunner() {
    loop_.reset();
    world_.reset();
}

bool MatchRunner::Boot() {
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.seed = options_.seed});
    loop_ = std::make_unique<engine::HeadlessLoop>(*world_,
                                                   engine::HeadlessOptions{.realTime = options_.realTime});
    DataLoader::initialized = false;
    if (!engine::SceneManager::LoadScene(kLoadingScene)) {
        Print("The game did not start: no loading scene \"" + std::string(kLoadingScene) + "\".");
        return false;
    }
    RunUntil([] { return engine::SceneManager::GetSceneByName(kMainScene) != nullptr; }, kMainSceneGrace);
    if (!engine::SceneManager::GetSceneByName(kMainScene))
        engine::SceneManager::LoadSceneAsync(kMainScene, engine::LoadSceneMode::Additive);
    if (!RunUntil([] { return SquadStands() && DataLoader::initialized; }, kBootLimit)) {
        Print("The game did not start: no squad in the world within " + std::to_string(int(kBootLimit)) +
              " game seconds.");
        return false;
    }
    const GameManager& game = *GameManager::instance;
    Print("Booted into world " + std::to_string(game.currentWorldNumber) + " with " +
          std::to_string(game.survivors.size()) + " survivors, player level " +
          std::to_string(DataLoader::Instance() ? DataLoader::Instance()->GetCurrentPlayerLevel() : 0) + ".");
    if (game.isTutorialNow) return PlayTutorial();
    return true;
}

bool MatchRunner::PlayTutorial() {
    Print("First run: playing the tutorial.");
    MatchTracker tracker;
    tracker.Begin(0, *GameManager::instance);
    const std::string ended = PlayUntilOver(tracker, "The tutorial");
    if (!GameManager::instance) return false;
    MatchSummary summary = tracker.Finish(*GameManager::instance, ended.empty() ? "finished" : ended);
    Print("Tutorial over (" + summary.ended + ") after " + Clock(summary.duration_s) + ".");
    return ReturnToIdle();
}

MatchSummary MatchRunner::PlayMatch(int number) {
    MatchTracker tracker;
    if (!GameManager::instance) {
        MatchSummary none;
        none.number = number;
        none.ended = "no game";
        return none;
    }
    PressPlay();
    tracker.Begin(number, *GameManager::instance);
    Print("Match " + std::to_string(number) + ": play.");
    const std::string ended = PlayUntilOver(tracker, "Match " + std::to_string(number));
    MatchSummary summary;
    if (GameManager::instance)
        summary = tracker.Finish(*GameManager::instance, ended.empty() ? MatchSummary::kSquadFell : ended);
    Print(summary.Describe());
    return summary;
}

void MatchRunner::PressPlay() {
    GameManager& game = *GameManager::instance;
    game.Go();
    if (!game.isTutorialNow && !engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted)) {
        // The booster hint of the first match holds the waves back until its button is pressed; the
        // autopilot presses it at once: the key is stored and the waves start.
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
        engine::PlayerPrefs::Save();
        if (WavesManager* waves = WavesManager::instance) waves->StartGame();
    }
}

std::string MatchRunner::PlayUntilOver(MatchTracker& tracker, const std::string& title) {
    const double startUnscaled = engine::Time::unscaledTimeAsDouble();
    double lastEvent = engine::Time::timeAsDouble();
    int lastKills = 0;
    double nextProgress = lastEvent + options_.progressEvery;
    for (;;) {
        autopilot_.Tick();
        StepFrame(true);
        GameManager* game = GameManager::instance;
        if (!game || world_->quitting()) return "game closed";
        tracker.Observe(*game);
        // The match clock stops with every end of a match.
        if (!game->IsInvoking(GameManager::kIncreaseGameTime)) break;

        const double now = engine::Time::timeAsDouble();
        if (tracker.zombiesAlive() > 0 || tracker.killsSoFar() != lastKills) {
            lastEvent = now;
            lastKills = tracker.killsSoFar();
        }
        std::string giveUp;
        if (now - lastEvent >= kQuietLimit) {
            giveUp = MatchSummary::kStuck;
            Print(title + ": no zombie for " + std::to_string(int(kQuietLimit)) +
                  " game seconds; leaving it from the pause menu.");
        } else if (engine::Time::unscaledTimeAsDouble() - startUnscaled >= options_.maxMinutes * 60.0) {
            giveUp = MatchSummary::kTimeCap;
            Print(title + ": still going at the cap of " + Clock(options_.maxMinutes * 60.0) +
                  "; leaving it from the pause menu.");
        }
        if (!giveUp.empty()) {
            autopilot_.Release();
            game->GameOver(true);
            return giveUp;
        }
        if (options_.progressEvery > 0 && now >= nextProgress) {
            Print(Progress(tracker));
            nextProgress += options_.progressEvery;
        }
    }
    autopilot_.Release();
    return {};
}

bool MatchRunner::ReturnToIdle() {
    GameManager* game = GameManager::instance;
    if (!game) return false;
    game->Reset();
    if (GUI* gui = DataLoader::gui.get()) gui->CheckOpenedHeroes();
    if (!RunUntil([] { return SquadStands() && GameManager::instance->currentGameMode == GameModes::Idle; },
                  kIdleLimit)) {
        Print("The squad did not come back to the idle world.");
        return false;
    }
    return true;
}

void MatchRunner::Shutdown() {
    if (!world_) return;
    engine::PlayerPrefs::Save();
    engine::Application::Quit();
}

void MatchRunner::StepFrame(bool measured) {
    const double before = ThreadCpuSeconds();
    const double gameBefore = engine::Time::timeAsDouble();
    loop_->RunFrames(1);
    if (!measured) return;
    const double cost = ThreadCpuSeconds() - before;
    stats_.frameMicros.push_back(static_cast<float>(cost * 1e6));
    stats_.cpuSeconds += cost;
    stats_.gameSeconds += engine::Time::timeAsDouble() - gameBefore;
    if (onFrame) onFrame(cost * 1e6);
}

bool MatchRunner::RunUntil(const std::function<bool()>& done, double seconds) {
    const double until = engine::Time::unscaledTimeAsDouble() + seconds;
    while (!done()) {
        if (world_->quitting() || engine::Time::unscaledTimeAsDouble() >= until) return done();
        StepFrame(false);
    }
    return true;
}

void MatchRunner::Print(const std::string& line) const {
    if (options_.print) options_.print(line);
}

std::string MatchRunner::Progress(const MatchTracker& tracker) const {
    const GameManager& game = *GameManager::instance;
    char text[160];
    std::snprintf(text, sizeof text, "  %6s  points %6.0f  zombies %3d  survivors %2zu  kills %4d",
                  Clock(engine::Time::timeAsDouble() - tracker.startTime()).c_str(), double(game.Points),
                  tracker.zombiesAlive(), game.survivors.size(), tracker.killsSoFar());
    return text;
}
