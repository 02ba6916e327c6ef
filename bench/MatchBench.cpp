// The standard match: world 1 from the shipped content, a player at level 10 with all nine heroes at
// level 75 (the start squad is one survivor of each), and the waves held at the cap of 40 live
// zombies: every group gets a budget far above the cap and groups come every second. The autopilot
// plays as in `vexlings play`. One iteration is one frame (1/60 s): logic, physics and navigation;
// two game minutes are measured.
//
// BM_MatchScaling/N: the same match with the waves held at N live zombies (1, 10, 40, 80, 160) and
// the heroes at the top level, one game minute each: frame_mean_ms, frame_p99_ms, zombies (alive,
// mean) and us_per_zombie (the mean frame over the mean live zombies), so that the cost curve and
// its slope can be read off and compared between builds.
//
// Counters: game_s_per_cpu_s (times real time, from the CPU clock), frame_mean_ms, frame_p99_ms,
// frame_max_ms and frames_over_2ms (a frame on the monotonic clock), zombies and survivors (alive, mean over
// the measured frames). A squad that falls is replaced by a new match outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

constexpr int kHeroLevel = 75;
constexpr int kStrongHeroLevel = 150;  // the top level: a squad that stands against 160 zombies
constexpr int kPlayerLevel = 10;
constexpr float kBudgetAtCap = 100000;  // power of every group: far more than 40 zombies cost
constexpr float kGroupEvery = 1;        // seconds between two groups
constexpr int kWarmUpFrames = 60 * 60;  // at most a minute for the zombies to reach the cap
constexpr int kCap = 40;

class StandardMatch {
public:
    explicit StandardMatch(int cap = kCap, int heroLevel = kHeroLevel) : cap_(cap) {
        dir_ = std::filesystem::temp_directory_path() / "vexlings_bench_match";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetPersistentDataPath(dir_.string());
        engine::PlayerPrefs::Open(dir_);
        engine::Log::SetStderr(false);
        runner_ = std::make_unique<MatchRunner>(RunnerOptions{.seed = 7, .progressEvery = 0});
        ready_ = runner_->Boot();  // a first run: the tutorial is played through first
        if (!ready_) return;

        for (HeroData& hero : DataLoader::playerData.heroData) {
            hero.isOpened = true;
            hero.currentLevel = heroLevel;
        }
        if (const DataLoader* data = DataLoader::Instance();
            data && data->levelExperience.size() >= static_cast<std::size_t>(kPlayerLevel))
            DataLoader::playerData.experience = data->levelExperience[kPlayerLevel - 1];
        DataLoader::SavePlayerData();
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
        ready_ = runner_->ReturnToIdle();
    }
    ~StandardMatch() {
        runner_.reset();
        engine::Log::SetStderr(true);
        engine::PlayerPrefs::Reset();
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dir_);
    }

    bool ready() const { return ready_; }
    MatchRunner& runner() { return *runner_; }

    // A new match with the waves at the cap, played until the zombies are near it.
    bool Start() {
        if (playing_) {
            runner_->EndMatch();
            if (!runner_->ReturnToIdle()) return false;
        }
        runner_->BeginMatch(++matches_);
        playing_ = true;
        if (WavesManager* waves = WavesManager::instance) {
            waves->firstWavePower = kBudgetAtCap;
            waves->scale2 = 0;
            for (float& delay : waves->spawnDelayByLevel) delay = kGroupEvery;
            waves->maxCountZombies = cap_;
        }
        const int nearCap = std::max(1, cap_ * 9 / 10);
        for (int i = 0; i < kWarmUpFrames && runner_->tracker().zombiesAlive() < nearCap; ++i)
            if (!runner_->StepMatch()) return Start();
        return true;
    }

    // One frame; false when the match ended in it.
    bool Frame() { return runner_->StepMatch(); }

private:
    int cap_;
    std::filesystem::path dir_;
    std::unique_ptr<MatchRunner> runner_;
    bool ready_ = false;
    bool playing_ = false;
    int matches_ = 0;
};

// Plays one frame per iteration, restarting the match outside the timing when the squad falls;
// the counters every match benchmark reports.
void MeasureFrames(benchmark::State& state, StandardMatch& match) {
    if (!match.ready() || !match.Start()) {
        state.SkipWithError("the standard match did not start");
        return;
    }
    match.runner().ClearStats();
    FrameStats measured;  // frames of earlier matches, when the squad fell
    double zombies = 0, survivors = 0;
    for (auto _ : state) {
        if (!match.Frame()) {
            state.PauseTiming();
            measured.Add(match.runner().stats());
            const bool restarted = match.Start();
            match.runner().ClearStats();
            state.ResumeTiming();
            if (!restarted) {
                state.SkipWithError("the standard match did not restart");
                return;
            }
        }
        zombies += match.runner().tracker().zombiesAlive();
        if (const GameManager* game = GameManager::instance)
            survivors += static_cast<double>(game->survivors.size());
    }
    measured.Add(match.runner().stats());
    const double frames = static_cast<double>(state.iterations());
    state.counters["game_s_per_cpu_s"] = measured.gameSecondsPerCpuSecond();
    state.counters["frame_mean_ms"] = measured.meanMicros() / 1000.0;
    state.counters["frame_p99_ms"] = measured.percentileMicros(99) / 1000.0;
    state.counters["frame_max_ms"] = measured.maxMicros() / 1000.0;
    state.counters["frames_over_2ms"] = static_cast<double>(measured.hitches());
    state.counters["zombies"] = zombies / frames;
    state.counters["survivors"] = survivors / frames;
    if (zombies > 0) state.counters["us_per_zombie"] = measured.meanMicros() / (zombies / frames);
}

void BM_MatchAtCap(benchmark::State& state) {
    StandardMatch match;
    MeasureFrames(state, match);
}
BENCHMARK(BM_MatchAtCap)->Iterations(2 * 60 * 60)->Unit(benchmark::kMillisecond);

void BM_MatchScaling(benchmark::State& state) {
    StandardMatch match(static_cast<int>(state.range(0)), kStrongHeroLevel);
    MeasureFrames(state, match);
}
BENCHMARK(BM_MatchScaling)
    ->Arg(1)
    ->Arg(10)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Iterations(60 * 60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
