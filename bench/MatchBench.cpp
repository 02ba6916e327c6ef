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
// survivors (alive, mean over the measured frames), sync_placed_per_frame and sync_described_per_frame (the
// physics sync's placements and shape builds: what moved, never the resting scenery). A squad that falls is
// replaced by a new match outside the timing.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "bench/StandardMatch.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

void BM_MatchAtCap(benchmark::State& state) {
    bench::StandardMatch match;
    bench::MeasureFrames(state, match);
}
BENCHMARK(BM_MatchAtCap)->Iterations(2 * 60 * 60)->Unit(benchmark::kMillisecond);

void BM_MatchScaling(benchmark::State& state) {
    bench::StandardMatch match("scaling", static_cast<int>(state.range(0)), bench::kStrongHeroLevel);
    bench::MeasureFrames(state, match);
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
