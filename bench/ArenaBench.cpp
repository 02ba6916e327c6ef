// The ranked car match at its busiest: the shipped arenas, a player at level 10 with all nine heroes
// at level 75, played by the autopilot through the screens as `vexlings play --arena` does. The
// car's tank is filled as soon as the arena is in, so the measured frames are the car's drive: its
// wheels and steering every physics tick, its turret searching and firing, its kill zone, the stop it
// drives to spawning every half second, and the zombie crowd that brings. One iteration is one frame
// (1/60 s), one game minute is measured; a match that ends (the finish, or the squad falls) is
// replaced by a new one outside the timing. Counters as in the match benchmarks.
#include <benchmark/benchmark.h>

#include "bench/StandardMatch.h"

namespace {

void BM_ArenaCarDriving(benchmark::State& state) {
    bench::StandardMatch match("arena", bench::kCap, bench::kHeroLevel, true);
    bench::MeasureFrames(state, match);
}
BENCHMARK(BM_ArenaCarDriving)->Iterations(60 * 60)->Unit(benchmark::kMillisecond);

}  // namespace
