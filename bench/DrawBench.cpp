// The desktop window's cost, on a private Xvfb with Mesa's software rasteriser (llvmpipe) at
// 1280x720: drawing a battle frame of the standard match at the cap of 40 zombies, and opening the
// game to its main menu. Without Xvfb or a display they are skipped, saying why.
//
// BM_DrawBattleAtCap, one iteration one frame: the game's step (logic, physics, navigation), then
// the scene gathered into shapes, the world and the UI drawn and the frame shown. Counters:
// frame_ms (all of it, wall clock), logic_ms, gather_ms, draw_ms (drawing and showing), shapes,
// zombies. The goal is a full frame within 16.7 ms.
// BM_OpenToMainMenu, one iteration one launch: the game booted from a data directory past its
// first run, the window opened and the first frame of the main menu shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/StandardMatch.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/desktop/DesktopClient.h"
#include "engine/desktop/XvfbServer.h"
#include "flow/MatchRunner.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

engine::XvfbServer& Display() {
    static engine::XvfbServer server;
    server.Start();
    return server;
}

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

engine::DesktopOptions BenchWindow() {
    return {.window = {.width = kWidth, .height = kHeight, .vsync = false}, .realTime = false};
}

void BM_DrawBattleAtCap(benchmark::State& state) {
    if (!Display().Start()) {
        state.SkipWithError(Display().skipReason().c_str());
        return;
    }
    bench::StandardMatch match("draw");
    if (!match.ready() || !match.Start()) {
        state.SkipWithError("the standard match did not start");
        return;
    }
    std::string error;
    std::unique_ptr<engine::DesktopClient> client =
        engine::DesktopClient::Open(match.runner().world(), BenchWindow(), error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }
    double logic = 0, gather = 0, draw = 0, shapes = 0, zombies = 0;
    engine::WorldDrawList list;
    for (auto _ : state) {
        const double t0 = Seconds();
        if (!match.Frame()) {
            state.PauseTiming();
            const bool restarted = match.Start();
            state.ResumeTiming();
            if (!restarted) {
                state.SkipWithError("the standard match did not restart");
                return;
            }
        }
        const double t1 = Seconds();
        engine::GatherWorld(match.runner().world(), list);
        const double t2 = Seconds();
        client->Draw();
        client->window().Present();
        const double t3 = Seconds();
        logic += t1 - t0;
        gather += t2 - t1;
        draw += t3 - t2;
        shapes += static_cast<double>(list.shapeCount());
        zombies += match.runner().tracker().zombiesAlive();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = logic / n * 1e3;
    state.counters["gather_ms"] = gather / n * 1e3;
    state.counters["draw_ms"] = draw / n * 1e3;
    state.counters["frame_ms"] = (logic + draw) / n * 1e3;  // Draw gathers again itself
    state.counters["shapes"] = shapes / n;
    state.counters["zombies"] = zombies / n;
}
BENCHMARK(BM_DrawBattleAtCap)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_OpenToMainMenu(benchmark::State& state) {
    if (!Display().Start()) {
        state.SkipWithError(Display().skipReason().c_str());
        return;
    }
    const std::filesystem::path dir = bench::BenchDir("open");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    engine::PlayerPrefs::Open(dir);
    engine::Log::SetStderr(false);
    {
        // A player past the first run: the launch opens on the main menu.
        MatchRunner first(RunnerOptions{.progressEvery = 0});
        if (!first.Boot()) {
            state.SkipWithError("the game did not come up");
            return;
        }
        first.Shutdown();
    }
    for (auto _ : state) {
        MatchRunner runner(RunnerOptions{.progressEvery = 0, .playTutorial = false});
        if (!runner.Boot()) {
            state.SkipWithError("the game did not come up");
            break;
        }
        std::string error;
        std::unique_ptr<engine::DesktopClient> client =
            engine::DesktopClient::Open(runner.world(), BenchWindow(), error);
        if (!client) {
            state.SkipWithError(error.c_str());
            break;
        }
        client->Draw();
        client->window().Present();
        state.PauseTiming();
        client.reset();
        runner.Shutdown();
        state.ResumeTiming();
    }
    engine::Log::SetStderr(true);
    engine::PlayerPrefs::Reset();
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenToMainMenu)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
