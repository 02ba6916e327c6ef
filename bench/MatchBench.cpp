// The standard match (bench/StandardMatch.h): world 1 from the shipped content, a player at level 10 with all
// nine heroes at level 75 (the start squad is one survivor of each), and the waves held at the cap of 40 live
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
// frame_max_ms and frames_over_2ms (a frame: its wall time or its batch's CPU time, the less), zombies and
// survivors (alive, mean over the measured frames). A squad that falls is replaced by a new match outside the
// timing.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "bench/StandardMatch.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

// Plays one frame per iteration, restarting the match outside the timing when the squad falls;
// the counters every match benchmark reports.
void MeasureFrames(benchmark::State& state, bench::StandardMatch& match) {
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
    bench::StandardMatch match;
    MeasureFrames(state, match);
}
BENCHMARK(BM_MatchAtCap)->Iterations(2 * 60 * 60)->Unit(benchmark::kMillisecond);

void BM_MatchScaling(benchmark::State& state) {
    bench::StandardMatch match("scaling", static_cast<int>(state.range(0)), bench::kStrongHeroLevel);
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
