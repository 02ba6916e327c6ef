// The preference store: a persistent key-value store of text, integer and float values, kept in one
// human-readable file in the data directory and written only by an explicit Save.
//
// File format (prefs.txt), one entry per line, sorted by key:
//     int "Coins" 1200
//     float "Volume" 0.75
//     string "Name" "two\nlines, \"quoted\", ünïcode"
// Keys and text are quoted with backslash escapes (\\ \" \n \r \t \xHH); valid UTF-8 stays as it is,
// so every value, any bytes included, reads back exactly. Floats use the shortest text that reads back
// to the same float (also "inf", "-inf", "nan"). Lines starting with '#' are comments.
//
// Save is atomic: the new text goes to a temporary file in the same directory, is flushed to disk,
// then renamed over the store, so a crash at any instant leaves the old or the new store. A file that
// can't be read or parsed (or is over kMaxFileBytes) is moved aside under a timestamped name, never
// deleted, with an error line in the log, and the store starts empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
public:
    static constexpr std::string_view kFileName = "prefs.txt";
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // A store kept in memory only: Save reports failure. For tests and tools.
    PreferenceStore() = default;
    // Opens the store of `dataDir` (the directory need not exist yet).
    explicit PreferenceStore(std::filesystem::path dataDir);

    // --- values; getting a key that is missing or holds another type gives `fallback` ---
    void SetString(std::string_view key, std::string value);
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    int GetInt(std::string_view key, int fallback = 0) const;
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float fallback = 0.0f) const;

    // --- keys ---
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::size_t size() const { return values_.size(); }
    // Every key, in sorted order.
    std::vector<std::string> Keys() const;

    // --- disk ---
    // Writes the store to its file; logs and returns false when it can't (the file on disk is then
    // the previous store, untouched).
    bool Save() const;
    // The store file; empty for a memory-only store.
    std::filesystem::path file() const;

    // Parses the file format above into `out`; on failure returns false with the reason in `error`.
    using Value = std::variant<int, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;
    static bool Parse(std::string_view text, Map& out, std::string& error);
    static std::string Serialise(const Map& values);

private:
    void Load();
    void MoveAside(const std::string& reason) const;

    std::filesystem::path dir_;
    Map values_;
};

// The process-wide store the game uses. Opened on first use in Application::persistentDataPath()
// unless Open or Use chose one before.
namespace PlayerPrefs {

void SetString(std::string_view key, std::string value);
std::string GetString(std::string_view key, std::string_view fallback = {});
void SetInt(std::string_view key, int value);
int GetInt(std::string_view key, int fallback = 0);
void SetFloat(std::string_view key, float value);
float GetFloat(std::string_view key, float fallback = 0.0f);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
bool Save();

// Makes the store of `dataDir` the current one (unsaved changes of the previous one are dropped).
void Open(const std::filesystem::path& dataDir);
// Makes `store` the current one; the caller keeps it alive until Reset or another Open/Use.
void Use(PreferenceStore& store);
// Forgets the current store: the next call opens the data directory's store again.
void Reset();
PreferenceStore& Current();

}  // namespace PlayerPrefs
}  // namespace engine
