// The standard match (bench/StandardMatch.h): world 1 from the shipped content, a player at level 10 with all
// nine heroes at level 75 (the start squad is one survivor of each), and the waves held at the cap of 40 live
// zombies: every group gets a budget far above the cap and groups come every second. The autopilot
// plays as in `vexlings play`. One iteration is one frame (1/60 s): logic, physics and navigation;
// two game minutes are measured.
//
// Counters: game_s_per_cpu_s (times real time, from the CPU clock), frame_mean_ms, frame_p99_ms,
// frame_max_ms and frames_over_2ms (a frame on the monotonic clock), zombies and survivors (alive, mean over
// the measured frames). A squad that falls is replaced by a new match outside the timing.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "bench/StandardMatch.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

void BM_MatchAtCap(benchmark::State& state) {
    bench::StandardMatch match;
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
    state.counters["game_s_per_cpu_s"] = measured.gameSecondsPerCpuSecond();
    state.counters["frame_mean_ms"] = measured.meanMicros() / 1000.0;
    state.counters["frame_p99_ms"] = measured.percentileMicros(99) / 1000.0;
    state.counters["frame_max_ms"] = measured.maxMicros() / 1000.0;
    state.counters["frames_over_2ms"] = static_cast<double>(measured.hitches());
    state.counters["zombies"] = zombies / static_cast<double>(state.iterations());
    state.counters["survivors"] = survivors / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MatchAtCap)->Iterations(2 * 60 * 60)->Unit(benchmark::kMillisecond);

}  // namespace
