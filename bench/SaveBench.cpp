// Saving and loading the save record of a player with a long history (the
// reference `played` record): serialise, Base64 and store; and back.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/Base64.h"
#include "data/SaveDataJson.h"
#include "data/SaveDataNrbf.h"
#include "data/SaveManager.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace {

SaveData PlayedRecord() {
    std::ifstream in(std::string(VEXLINGS_CONTENT_DIR) + "/../tests/testdata/nrbf/played.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SaveData record;
    std::string error;
    if (!SaveDataJson::Parse(text, record, error)) std::abort();
    return record;
}

// Serialise + Base64: the work of a save before the store is touched.
void BM_SaveEncodePlayed(benchmark::State& state) {
    const SaveData record = PlayedRecord();
    for (auto _ : state) benchmark::DoNotOptimize(Base64::Encode(SaveDataNrbf::Encode(record)));
}
BENCHMARK(BM_SaveEncodePlayed);

// A whole SaveManager::Save: serialise, Base64, set the key and write the store
// file to disk (atomic replace with a flush), as DataLoader::SavePlayerData does.
void BM_SavePlayedToStore(benchmark::State& state) {
    const SaveData record = PlayedRecord();
    const auto dir =
        std::filesystem::temp_directory_path() / ("vexlings-bench-" + std::to_string(::getpid()));
    engine::PlayerPrefs::Open(dir);
    const std::string key = dir.string() + "/PlayerData.dat";
    engine::LogCapture quiet;
    for (auto _ : state) {
        SaveManager::Save(record, key);
        quiet.Clear();
    }
    engine::PlayerPrefs::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SavePlayedToStore)->Unit(benchmark::kMicrosecond);

// A whole SaveManager::Load from the (already open) store: Base64, parse,
// materialise.
void BM_LoadPlayed(benchmark::State& state) {
    engine::PreferenceStore store;
    engine::PlayerPrefs::Use(store);
    store.SetString("key", Base64::Encode(SaveDataNrbf::Encode(PlayedRecord())));
    for (auto _ : state) {
        SaveData record;
        if (!SaveManager::Load("key", record)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record);
    }
    engine::PlayerPrefs::Reset();
}
BENCHMARK(BM_LoadPlayed);

}  // namespace
