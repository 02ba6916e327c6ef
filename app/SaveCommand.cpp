// `vexlings save`: reads, writes and converts save records.
//   save decode FILE [--base64]             the record in FILE (MS-NRBF bytes, or their Base64 text) as JSON
//   save encode JSON_FILE OUT_FILE [--base64] [--library NAME]
//   save show [--data-dir DIR]              the record in a data directory's preference store, as JSON
//   save restore FILE [--data-dir DIR]      puts a kept-aside record or store back
//   save put JSON_FILE [--data-dir DIR]     stores a JSON record as the game saves it (the record it
//                                           replaces is kept aside beside the store)
// Records are printed as stored, not brought in line with the current enumerations. Records from
// outside the game (encode, restore, put) must lie within the game's own ranges.
// Any failure prints an error line on stderr (one per problem) and exits 1; restore and put, which
// write the data directory, exit 3 when another process holds it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "data/Base64.h"
#include "data/SaveDataCheck.h"
#include "data/SaveDataJson.h"
#include "data/SaveDataNrbf.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/DurableFile.h"
#include "engine/PlayerPrefs.h"

namespace {

// Far above any real record; keeps a wrong file argument from filling memory.
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "vexlings save: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

std::string ReadFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) Fail("cannot read " + path + ": " + ec.message());
    if (size > kMaxInputBytes) Fail(path + " is too large to be a save record");
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) Fail("cannot read " + path);
    return text;
}

// Writes through a temporary file beside the target, so a failed write leaves
// no half-written record.
void WriteFile(const std::string& path, std::string_view bytes) {
    std::string error;
    if (!engine::DurableFile::Replace(path, bytes, error)) Fail("cannot write " + path + ": " + error);
}

SaveData DecodeRecord(const std::string& stored, bool base64, const std::string& source) {
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (base64) {
        auto decoded = Base64::Decode(stored, error);
        if (!decoded) Fail(source + ": " + error);
        bytes = std::move(*decoded);
    } else {
        bytes.assign(stored.begin(), stored.end());
    }
    SaveData record;
    if (!SaveDataNrbf::Decode(bytes, record, error)) Fail(source + ": " + error);
    return record;
}

// A record from outside the game must be one the game could have written.
void CheckRanges(const SaveData& record, const std::string& source) {
    const std::vector<std::string> problems = SaveDataCheck::Problems(record);
    if (problems.empty()) return;
    for (std::size_t i = 0; i + 1 < problems.size(); ++i)
        std::fprintf(stderr, "vexlings save: %s: %s\n", source.c_str(), problems[i].c_str());
    Fail(source + ": " + problems.back());
}

void Print(const SaveData& record) {
    const std::string text = SaveDataJson::Format(record);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The save key is the data directory's path text followed by "/PlayerData.dat",
// so a store read under another spelling of the same directory (relative,
// trailing slash, moved) still holds its record under the old key: fall back to
// the one key of that shape.
std::string FindRecordKey(const engine::PreferenceStore::Map& values) {
    const std::string key = StaticConstants::PlayerSaveDataPath();
    if (values.contains(key)) return key;
    std::string found;
    int matches = 0;
    for (const auto& [name, value] : values) {
        if (!name.ends_with("/PlayerData.dat") || !std::holds_alternative<std::string>(value)) continue;
        found = name;
        ++matches;
    }
    if (matches == 0) Fail("no save record in the preference store (key " + key + ")");
    if (matches > 1) Fail("several save records in the preference store and none under " + key);
    return found;
}

void Show() {
    // Read the store file directly: opening it as the game does would move a
    // damaged store aside, and showing must change nothing.
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) / engine::PreferenceStore::kFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) Fail("no preference store at " + file.string());
    engine::PreferenceStore::Map values;
    std::vector<engine::PreferenceStore::BadLine> bad;
    engine::PreferenceStore::Parse(ReadFile(file.string()), values, bad);
    for (const auto& line : bad)
        std::fprintf(stderr, "vexlings save: %s line %zu skipped: %s\n", file.string().c_str(), line.line,
                     line.why.c_str());
    const std::string key = FindRecordKey(values);
    Print(DecodeRecord(std::get<std::string>(values.at(key)), true, "record under " + key));
}

// What a kept-aside file holds: a record (its Base64 text as the store keeps it, or its bytes), or
// a whole preference store.
struct KeptFile {
    std::optional<std::vector<std::uint8_t>> record;
    engine::PreferenceStore::Map store;
    std::vector<engine::PreferenceStore::BadLine> badLines;
};

KeptFile ReadKept(const std::string& path) {
    const std::string text = ReadFile(path);
    KeptFile kept;
    std::string error;
    SaveData record;
    if (auto decoded = Base64::Decode(text, error);
        decoded && SaveDataNrbf::Decode(*decoded, record, error)) {
        kept.record = std::move(*decoded);
    } else if (SaveDataNrbf::Decode(std::vector<std::uint8_t>(text.begin(), text.end()), record, error)) {
        kept.record = std::vector<std::uint8_t>(text.begin(), text.end());
    } else {
        engine::PreferenceStore::Parse(text, kept.store, kept.badLines);
        if (kept.store.empty()) Fail(path + " is neither a save record nor a preference store");
        return kept;
    }
    CheckRanges(record, path);
    return kept;
}

// Before a restore or a put writes over something, that is kept aside too, so either can be undone
// (with restore).
void KeepCurrent(const std::filesystem::path& target, const std::string& bytes, const std::string& command) {
    const std::filesystem::path aside =
        engine::DurableFile::AsideName(target.string() + ".before-" + command + "-");
    std::string error;
    if (!engine::DurableFile::CreateNew(aside, bytes, error))
        Fail("nothing was written: keeping the current " + target.filename().string() + " failed: " + error);
    std::printf("The current %s was kept in %s\n", target.filename().string().c_str(), aside.c_str());
}

void Restore(const std::string& path) {
    const engine::DirectoryLock lock = LockDataDirectory("save restore");
    const KeptFile kept = ReadKept(path);
    const std::filesystem::path dir = engine::Application::persistentDataPath();
    engine::PreferenceStore store(dir);
    if (!store.writesBlocked().empty()) Fail("nothing was restored: " + store.writesBlocked());
    const std::filesystem::path file = store.file();
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);

    if (kept.record) {
        const std::string key = StaticConstants::PlayerSaveDataPath();
        if (store.HasKey(key)) KeepCurrent(dir / "PlayerData.dat", store.GetString(key), "restore");
        store.SetString(key, Base64::Encode(*kept.record));
        if (!store.Save()) Fail("nothing was restored: " + store.lastSaveError());
        std::printf("Restored the save record of %s into %s\n", path.c_str(), file.c_str());
        return;
    }
    for (const auto& line : kept.badLines)
        std::fprintf(stderr, "vexlings save: %s line %zu skipped: %s\n", path.c_str(), line.line,
                     line.why.c_str());
    if (existed) KeepCurrent(file, ReadFile(file.string()), "restore");
    std::string error;
    if (!engine::DurableFile::Replace(file, engine::PreferenceStore::Serialise(kept.store), error))
        Fail("nothing was restored: " + error);
    std::printf("Restored the preference store %s (%zu entries) into %s\n", path.c_str(), kept.store.size(),
                file.c_str());
}

// A record from a JSON file stored as the game stores it: its MS-NRBF bytes in Base64 under the data
// directory's save key.
void Put(const std::string& path) {
    SaveData record;
    std::string error;
    if (!SaveDataJson::Parse(ReadFile(path), record, error)) Fail(path + ": " + error);
    CheckRanges(record, path);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = SaveDataNrbf::Encode(record);
    } catch (const std::exception& e) {
        Fail(std::string("cannot encode the record: ") + e.what());
    }
    const engine::DirectoryLock lock = LockDataDirectory("save put");
    const std::filesystem::path dir = engine::Application::persistentDataPath();
    engine::PreferenceStore store(dir);
    if (!store.writesBlocked().empty()) Fail("nothing was written: " + store.writesBlocked());
    const std::string key = StaticConstants::PlayerSaveDataPath();
    if (store.HasKey(key)) KeepCurrent(dir / "PlayerData.dat", store.GetString(key), "put");
    store.SetString(key, Base64::Encode(bytes));
    if (!store.Save()) Fail("nothing was written: " + store.lastSaveError());
    std::printf("Stored the save record of %s in %s\n", path.c_str(), store.file().c_str());
}

}  // namespace

void AddSaveCommand(CLI::App& app) {
    CLI::App* save = app.add_subcommand("save", "Read, write and convert save records");
    save->require_subcommand(1);

    struct DecodeArgs {
        std::string file;
        bool base64 = false;
    };
    auto decodeArgs = std::make_shared<DecodeArgs>();
    CLI::App* decode = save->add_subcommand("decode", "Print a stored save record as JSON");
    decode->add_option("FILE", decodeArgs->file, "MS-NRBF bytes of a record (or their Base64 text)")
        ->required();
    decode->add_flag("--base64", decodeArgs->base64,
                     "FILE holds the Base64 text, as in the preference store");
    decode->callback([decodeArgs] {
        Print(DecodeRecord(ReadFile(decodeArgs->file), decodeArgs->base64, decodeArgs->file));
    });

    struct EncodeArgs {
        std::string json, out;
        bool base64 = false;
        std::string library = SaveDataNrbf::GameLibraryName;
    };
    auto encodeArgs = std::make_shared<EncodeArgs>();
    CLI::App* encode = save->add_subcommand("encode", "Write a JSON save record in its stored form");
    encode->add_option("JSON_FILE", encodeArgs->json, "The record in the JSON form that decode prints")
        ->required();
    encode->add_option("OUT_FILE", encodeArgs->out, "Where to write the MS-NRBF bytes")->required();
    encode->add_flag("--base64", encodeArgs->base64, "Write the Base64 text instead of the bytes");
    encode->add_option("--library", encodeArgs->library,
                       "Library name the stream names (default: the game's)");
    encode->callback([encodeArgs] {
        SaveData record;
        std::string error;
        if (!SaveDataJson::Parse(ReadFile(encodeArgs->json), record, error))
            Fail(encodeArgs->json + ": " + error);
        CheckRanges(record, encodeArgs->json);
        std::vector<std::uint8_t> bytes;
        try {
            bytes = SaveDataNrbf::Encode(record, encodeArgs->library);
        } catch (const std::exception& e) {
            Fail(std::string("cannot encode the record: ") + e.what());
        }
        if (encodeArgs->base64)
            WriteFile(encodeArgs->out, Base64::Encode(bytes));
        else
            WriteFile(encodeArgs->out,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    });

    CLI::App* show =
        save->add_subcommand("show", "Print the save record of a data directory's preference store");
    show->callback(Show);

    auto restoreFile = std::make_shared<std::string>();
    CLI::App* restore = save->add_subcommand(
        "restore", "Put a kept-aside save record (PlayerData.*) or preference store (prefs.txt.*) back");
    restore->add_option("FILE", *restoreFile, "The kept-aside file")->required();
    restore->callback([restoreFile] { Restore(*restoreFile); });

    auto putFile = std::make_shared<std::string>();
    CLI::App* put = save->add_subcommand("put",
                                         "Store a JSON save record in the data directory as the game saves "
                                         "it; the record it replaces is kept");
    put->add_option("JSON_FILE", *putFile, "The record in the JSON form that decode prints")->required();
    put->callback([putFile] { Put(*putFile); });
}
