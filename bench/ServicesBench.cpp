// Per-call cost of the platform services the game calls every frame or every kill: text lookups
// by key and by English text, sound effects through the null backend, analytics events.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchDir.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "services/AnalyticsService.h"
#include "services/LanguageManager.h"

using namespace engine;

namespace {

struct TempData {
    std::filesystem::path dir = bench::BenchDir("services");
    TempData() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        PlayerPrefs::Open(dir);
        Log::SetStderr(false);
    }
    ~TempData() {
        PlayerPrefs::Reset();
        std::filesystem::remove_all(dir);
        Log::SetStderr(true);
    }
};

void BM_LocalizedTextByKey(benchmark::State& state) {
    TempData data;
    World world;
    auto& m = GameObject::Create("Languages").AddComponent<LanguageManager>();
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.GetLocalizedText(static_cast<LanguageKeysEnum>(key)));
        key = (key + 1) % kLanguageKeyCount;
    }
}
BENCHMARK(BM_LocalizedTextByKey);

// World and boss names are looked up by their English text when screens refresh.
void BM_LocalizedTextByEnglishText(benchmark::State& state) {
    TempData data;
    World world;
    auto& m = GameObject::Create("Languages").AddComponent<LanguageManager>();
    const std::string name = "  bloody mary ";
    for (auto _ : state) benchmark::DoNotOptimize(m.GetLocalizedText(name));
}
BENCHMARK(BM_LocalizedTextByEnglishText);

// A busy battle: `range` short effects sounding at once, one new one and one audio frame per step.
void BM_NullBackendBusyBattle(benchmark::State& state) {
    NullAudioBackend backend;
    AudioClip shot = AudioClips::CreateSilent("bench_shot", 0.3f);
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) backend.Play(shot, {});
    for (auto _ : state) {
        backend.Play(shot, {});
        backend.Advance(0.3f / static_cast<float>(voices));
    }
}
BENCHMARK(BM_NullBackendBusyBattle)->Arg(16)->Arg(128);

// Events are appended one line at a time (open, write, close), as kills and screens log them.
void BM_AnalyticsEventToFile(benchmark::State& state) {
    TempData data;
    LocalAnalyticsService service(data.dir);
    service.StartSession("");
    const EventParameters params = {{"Hero", "MEDIC"}, {"Level", "42"}};
    for (auto _ : state) service.LogEvent("RewardedHeroUpgrade", params);
}
BENCHMARK(BM_AnalyticsEventToFile);

}  // namespace
