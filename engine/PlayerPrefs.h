// The preference store: a persistent key-value store of text, integer and float values, kept in one
// human-readable file in the data directory and written only by an explicit Save.
//
// File format (prefs.txt), one entry per line, sorted by key:
//     int "Coins" 1200
//     float "Volume" 0.75
//     string "Name" "two\nlines, \"quoted\", ünïcode"
// Keys and text are quoted with backslash escapes (\\ \" \n \r \t \xHH); valid UTF-8 stays as it is,
// so every value, any bytes included, reads back exactly. Floats use the shortest text that reads back
// to the same float (also "inf", "-inf", "nan"). Lines starting with '#' are comments; a byte-order
// mark before the first line is ignored.
//
// Save is atomic: the new text goes to a temporary file of this process in the same directory, is
// flushed to disk, then renamed over the store, and the directory is flushed, so a crash at any instant
// leaves the old or the new store, and a reader always finds one of them.
//
// A store can write in the background (the game does, so a frame never waits on the disk): Save then
// serialises at once and hands the text to the store's own writer thread, which makes that same
// durable write. Saves made while one is being written go to disk once, the newest. A failed write is
// logged and reported by the next Save or Flush; Flush waits for the disk, and so does destroying the
// store.
//
// Opening salvages rather than resets: a line that does not parse is skipped and logged (file, line,
// why), every other entry is kept, and the original file is kept aside once, byte for byte, under a
// timestamped name. When that copy can't be made, or the file can't be read at all (permissions), the
// store refuses to be written (writesBlocked), so nothing the player had is overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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
    PreferenceStore();
    // Opens the store of `dataDir` (the directory need not exist yet).
    explicit PreferenceStore(std::filesystem::path dataDir);
    // Waits for a background write under way or queued.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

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
    // the previous store, untouched) or when writes are blocked. lastSaveError() says why. In the
    // background, true means handed to the writer; false also reports an earlier write that failed.
    bool Save() const;
    const std::string& lastSaveError() const { return lastSaveError_; }
    // Saves from now on go through the background writer (on), or are written before Save returns
    // (off, the default; turning it off waits for the writer first).
    void WriteInBackground(bool on);
    bool writesInBackground() const { return writer_ != nullptr; }
    // Waits until every save so far is on disk; false (logged) when a background write failed since
    // the last report. True at once for a store that writes in the foreground.
    bool Flush() const;
    // The store file; empty for a memory-only store.
    std::filesystem::path file() const;

    // Why this store must not be written (its file could not be read, or a damaged one could not be
    // kept aside); empty when it may. Values can still change in memory.
    const std::string& writesBlocked() const { return blocked_; }
    // Makes every later Save refuse with `reason` (a start-up that must change nothing).
    void BlockWrites(std::string reason) { blocked_ = std::move(reason); }

    // A line of the file that was skipped when it was opened.
    struct BadLine {
        std::size_t line = 0;  // counted from 1
        std::string why;
    };
    const std::vector<BadLine>& skippedLines() const { return skipped_; }
    // Where the damaged original was kept, when it was.
    const std::filesystem::path& keptAside() const { return keptAside_; }

    // Parses the file format above into `out`: every good line lands there (a later line of the same
    // key wins), every bad one in `bad`.
    using Value = std::variant<int, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;
    static void Parse(std::string_view text, Map& out, std::vector<BadLine>& bad);
    static std::string Serialise(const Map& values);

    // The prefix of the names under which damaged originals are kept ("prefs.txt.damaged-").
    static std::string AsidePrefix();

private:
    class Writer;
    void Load();
    // Logs and keeps the failure of a background write not reported yet; false when there was one.
    bool ReportBackgroundFailure() const;
    void Salvage(const std::string& original);
    void MoveAside(const std::string& reason);

    std::filesystem::path dir_;
    Map values_;
    std::vector<BadLine> skipped_;
    std::filesystem::path keptAside_;
    std::string blocked_;
    mutable std::string lastSaveError_;
    std::unique_ptr<Writer> writer_;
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
// Flush() of the current store; true when no store is open.
bool Flush();

// Makes the store of `dataDir` the current one (unsaved changes of the previous one are dropped).
void Open(const std::filesystem::path& dataDir);
// Makes `store` the current one; the caller keeps it alive until Reset or another Open/Use.
void Use(PreferenceStore& store);
// Forgets the current store: the next call opens the data directory's store again.
void Reset();
PreferenceStore& Current();

}  // namespace PlayerPrefs
}  // namespace engine
