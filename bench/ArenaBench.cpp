// The ranked car match at its busiest: the shipped arenas, a player at level 10 with all nine heroes
// at level 75, played by the autopilot through the screens as `vexlings play --arena` does. The
// car's tank is filled as soon as the arena is in, so the measured frames are the car's drive: its
// wheels and steering every physics tick, its turret searching and firing, its kill zone, the stop it
// drives to spawning every half second, and the zombie crowd that brings. One iteration is one frame
// (1/60 s); a match that ends (the finish, or the squad falls) is replaced by a new one outside the
// timing.
//
// Counters: game_s_per_cpu_s, frame_mean_ms, frame_p99_ms, zombies (alive, mean) and driving (the
// share of measured frames in which the car was driving).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "battle/CarControll.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

constexpr int kHeroLevel = 75;
constexpr int kPlayerLevel = 10;
constexpr int kArenaLimitFrames = 60 * 60;  // frames for the arena to come up and the car to start

class ArenaMatch {
public:
    ArenaMatch() {
        dir_ = std::filesystem::temp_directory_path() / "vexlings_bench_arena";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetPersistentDataPath(dir_.string());
        engine::PlayerPrefs::Open(dir_);
        engine::Log::SetStderr(false);
        runner_ = std::make_unique<MatchRunner>(RunnerOptions{.seed = 7, .progressEvery = 0, .arena = true});
        ready_ = runner_->Boot();
        if (!ready_) return;
        for (HeroData& hero : DataLoader::playerData.heroData) {
            hero.isOpened = true;
            hero.currentLevel = kHeroLevel;
        }
        if (const DataLoader* data = DataLoader::Instance();
            data && data->levelExperience.size() >= static_cast<std::size_t>(kPlayerLevel))
            DataLoader::playerData.experience = data->levelExperience[kPlayerLevel - 1];
        DataLoader::SavePlayerData();
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
        ready_ = runner_->ReturnToIdle();
    }
    ~ArenaMatch() {
        runner_.reset();
        engine::Log::SetStderr(true);
        engine::PlayerPrefs::Reset();
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dir_);
    }

    bool ready() const { return ready_; }
    MatchRunner& runner() { return *runner_; }

    // A new ranked match, played until its car drives with a full tank.
    bool Start() {
        if (playing_) {
            runner_->EndMatch();
            if (!runner_->ReturnToIdle()) return false;
        }
        runner_->BeginMatch(++matches_);
        playing_ = true;
        for (int i = 0; i < kArenaLimitFrames; ++i) {
            CarControll* car = CarControll::instance;
            if (car && car->canDrive) return true;
            if (car && car->fuel < car->fuelCapacity) car->AddFuel(car->fuelCapacity - car->fuel);
            if (!runner_->StepMatch()) return false;
        }
        return false;
    }

    bool Frame() { return runner_->StepMatch(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<MatchRunner> runner_;
    bool ready_ = false;
    bool playing_ = false;
    int matches_ = 0;
};

void BM_ArenaCarDriving(benchmark::State& state) {
    ArenaMatch match;
    if (!match.ready() || !match.Start()) {
        state.SkipWithError("the arena match did not start");
        return;
    }
    match.runner().ClearStats();
    FrameStats measured;
    double zombies = 0, driving = 0;
    for (auto _ : state) {
        if (!match.Frame()) {
            state.PauseTiming();
            measured.Add(match.runner().stats());
            const bool restarted = match.Start();
            match.runner().ClearStats();
            state.ResumeTiming();
            if (!restarted) {
                state.SkipWithError("the arena match did not restart");
                return;
            }
        }
        zombies += match.runner().tracker().zombiesAlive();
        if (const CarControll* car = CarControll::instance; car && car->canDrive) driving += 1;
    }
    measured.Add(match.runner().stats());
    const double frames = static_cast<double>(state.iterations());
    state.counters["game_s_per_cpu_s"] = measured.gameSecondsPerCpuSecond();
    state.counters["frame_mean_ms"] = measured.meanMicros() / 1000.0;
    state.counters["frame_p99_ms"] = measured.percentileMicros(99) / 1000.0;
    state.counters["zombies"] = zombies / frames;
    state.counters["driving"] = driving / frames;
}
BENCHMARK(BM_ArenaCarDriving)->Iterations(60 * 60)->Unit(benchmark::kMillisecond);

}  // namespace
