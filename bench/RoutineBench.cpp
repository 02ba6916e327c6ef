// Scheduler costs per frame: live routines resuming on mixed waits, and scheduled calls firing.
#include <benchmark/benchmark.h>

#include "engine/Invoker.h"
#include "engine/Routine.h"

namespace {

using namespace engine;

Routine Worker(int kind, long& work) {
    for (;;) {
        switch (kind % 4) {
            case 0:
                co_await NextFrame{};
                break;
            case 1:
                co_await WaitForSeconds{0.25};
                break;
            case 2:
                co_await WaitForSecondsRealtime{0.5};
                break;
            default:
                co_await WaitUntil{[&work] { return (work & 7) == 0; }};
                break;
        }
        ++work;
    }
}

// One frame of a runner holding state.range(0) live routines, a quarter of each wait kind.
void BM_RoutineFrame(benchmark::State& state) {
    RoutineRunner runner;
    long work = 0;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) runner.Start(static_cast<OwnerId>(i + 1), Worker(i, work));
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        runner.BeginFrame(t, t);
        runner.ResumeFixed(t);
        runner.ResumeFrame(t, t);
    }
    benchmark::DoNotOptimize(work);
    state.counters["routines"] = static_cast<double>(runner.size());
}
BENCHMARK(BM_RoutineFrame)->Arg(1000)->Arg(10000);

// Starting and stopping a short routine, as a spawner or a damage flash does.
void BM_RoutineStartStop(benchmark::State& state) {
    RoutineRunner runner;
    long work = 0;
    for (auto _ : state) {
        const RoutineHandle h = runner.Start(1, Worker(1, work), "Flash");
        runner.Stop(h);
    }
    benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_RoutineStartStop);

// One frame of an Invoker holding state.range(0) repeating calls at rates from 0.1 s to 2 s.
void BM_InvokerFrame(benchmark::State& state) {
    Invoker invoker;
    long calls = 0;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        invoker.Invoke(static_cast<OwnerId>(i + 1), "Tick", 0.0, 0.1 + 0.1 * (i % 20), [&calls] { ++calls; });
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        invoker.Run(t);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_InvokerFrame)->Arg(1000);

}  // namespace
