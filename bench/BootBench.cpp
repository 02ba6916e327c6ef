// BM_BootToMainMenu/fresh and /returning: one launch as `vexlings play` makes it, from the first
// scene (the notice, accepted on a fresh data directory) through the pre-loader and the loading
// screen until it has faded out and the squad stands on the main menu (or in the tutorial, for a
// fresh player). The tutorial itself is not played. Counters: cpu_s and wall_s of one launch, and
// game_s, the real game time the launch takes (the scenes' own waits: a second before the
// pre-loader loads, a second before and after its activation, the fade).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "bench/BenchDir.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "flow/MatchRunner.h"

namespace {

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_BootToMainMenu(benchmark::State& state) {
    const bool returning = state.range(0) != 0;
    const std::filesystem::path dir = bench::BenchDir(returning ? "boot-returning" : "boot-fresh");
    engine::Log::SetStderr(false);
    double cpu = 0, wall = 0, game = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        engine::PlayerPrefs::Open(dir);
        if (returning) {
            // The first launch and its tutorial, outside the timing.
            MatchRunner first(RunnerOptions{.progressEvery = 0});
            if (!first.Boot()) {
                state.SkipWithError("the first launch did not come up");
                break;
            }
            first.Shutdown();
            engine::PlayerPrefs::Open(dir);
        }
        state.ResumeTiming();
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        MatchRunner runner(RunnerOptions{.progressEvery = 0, .playTutorial = false});
        const bool up = runner.Boot();
        cpu += CpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        game += engine::Time::unscaledTimeAsDouble();
        state.PauseTiming();
        if (!up) {
            state.SkipWithError("the game did not come up");
            break;
        }
        runner.Shutdown();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["cpu_s"] = cpu / n;
        state.counters["wall_s"] = wall / n;
        state.counters["game_s"] = game / n;
    }
    engine::Log::SetStderr(true);
    engine::PlayerPrefs::Reset();
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToMainMenu)
    ->ArgName("returning")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
