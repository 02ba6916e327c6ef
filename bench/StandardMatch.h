// The standard match of the benchmarks: world 1 from the shipped content, a player at level 10 with
// all nine heroes at level 75 (the start squad is one survivor of each), and the waves held at the
// cap of 40 live zombies (or another count): every group gets a budget far above the cap and groups
// come every second.
// The autopilot plays as in `vexlings play`. The match and the drawing benchmarks play it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "battle/CarControll.h"
#include "battle/WavesManager.h"
#include "bench/BenchDir.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace bench {

inline constexpr int kHeroLevel = 75;
inline constexpr int kStrongHeroLevel = 150;  // the top level: a squad that stands against 160 zombies
inline constexpr int kPlayerLevel = 10;
inline constexpr float kBudgetAtCap = 100000;  // power of every group: far more than 40 zombies cost
inline constexpr float kGroupEvery = 1;        // seconds between two groups
inline constexpr int kWarmUpFrames = 60 * 60;  // at most a minute for the zombies to reach the cap
inline constexpr int kCap = 40;

class StandardMatch {
public:
    // `name` and the process id keep the data directories of benchmarks that run side by side apart; `cap`
    // holds the live zombies at another count, with the heroes at `heroLevel`.
    // `arena`: ranked car matches instead, each measured from the moment its car drives (its tank is
    // filled as soon as the arena is in).
    explicit StandardMatch(const std::string& name = "match", int cap = kCap, int heroLevel = kHeroLevel,
                           bool arena = false)
        : cap_(cap), arena_(arena) {
        dir_ = BenchDir(name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetPersistentDataPath(dir_.string());
        engine::PlayerPrefs::Open(dir_);
        engine::Log::SetStderr(false);
        runner_ = std::make_unique<MatchRunner>(RunnerOptions{.seed = 7, .progressEvery = 0, .arena = arena});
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
        if (arena_) return DriveTheCar();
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
    // Fills the car of the arena in play as soon as it is there; true once it drives.
    bool DriveTheCar() {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            CarControll* car = CarControll::instance;
            if (car && car->canDrive) return true;
            if (car && car->fuel < car->fuelCapacity) car->AddFuel(car->fuelCapacity - car->fuel);
            if (!runner_->StepMatch()) return false;
        }
        return false;
    }

    int cap_;
    bool arena_;
    std::filesystem::path dir_;
    std::unique_ptr<MatchRunner> runner_;
    bool ready_ = false;
    bool playing_ = false;
    int matches_ = 0;
};

// The physics sync's work so far in the current World: placements brought up to date and bodies
// described again. Scenery and bodies at rest add nothing to either.
struct SyncWork {
    double placed = 0, described = 0;

    static SyncWork Now() {
        const engine::PhysicsSystem* physics = engine::PhysicsSystem::Find();
        if (!physics) return {};
        return {static_cast<double>(physics->syncStats().placed),
                static_cast<double>(physics->syncStats().described)};
    }
    void AddSince(const SyncWork& start) {
        const SyncWork now = Now();
        placed += std::max(0.0, now.placed - start.placed);
        described += std::max(0.0, now.described - start.described);
    }
};

// Plays one frame per iteration, restarting the match outside the timing when the squad falls;
// the counters every match benchmark reports.
inline void MeasureFrames(benchmark::State& state, bench::StandardMatch& match) {
    if (!match.ready() || !match.Start()) {
        state.SkipWithError("the standard match did not start");
        return;
    }
    match.runner().ClearStats();
    FrameStats measured;  // frames of earlier matches, when the squad fell
    double zombies = 0, survivors = 0;
    SyncWork sync, syncStart = SyncWork::Now();
    for (auto _ : state) {
        if (!match.Frame()) {
            state.PauseTiming();
            measured.Add(match.runner().stats());
            sync.AddSince(syncStart);
            const bool restarted = match.Start();
            match.runner().ClearStats();
            syncStart = SyncWork::Now();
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
    sync.AddSince(syncStart);
    const double frames = static_cast<double>(state.iterations());
    state.counters["sync_placed_per_frame"] = sync.placed / frames;
    state.counters["sync_described_per_frame"] = sync.described / frames;
    state.counters["game_s_per_cpu_s"] = measured.gameSecondsPerCpuSecond();
    state.counters["frame_mean_ms"] = measured.meanMicros() / 1000.0;
    state.counters["frame_p99_ms"] = measured.percentileMicros(99) / 1000.0;
    state.counters["frame_max_ms"] = measured.maxMicros() / 1000.0;
    state.counters["frames_over_2ms"] = static_cast<double>(measured.hitches());
    state.counters["zombies"] = zombies / frames;
    state.counters["survivors"] = survivors / frames;
    if (zombies > 0) state.counters["us_per_zombie"] = measured.meanMicros() / (zombies / frames);
}

}  // namespace bench
