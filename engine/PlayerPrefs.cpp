/*
 * Keeps typed key/value settings in memory and stores them as a text file with one entry per line.
 * Opening a store reads and parses that file. Lines that fail to parse are skipped after a copy of
 * the original is put aside, and if that copy can't be made, saving is blocked for the store.
 * Setters and getters touch only the in-memory map, so a change reaches the disk only through
 * Save, which writes directly or hands the text to a background thread. The free functions at the
 * end forward to one process-wide store that is opened on first use. Only the writer thread's
 * hand-over is locked; the map and the process-wide slot are not, so use them from one thread at a
 * time.
 */
#include "engine/PlayerPrefs.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/Application.h"
#include "engine/DurableFile.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Starts with '#', so Parse skips it as a comment, and ends with a newline so the first entry gets
// its own line.
constexpr std::string_view kHeader =
    "# Vexlings preferences. One entry per line: <int|float|string> \"<key>\" <value>.\n";

// --- text escapes ---

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // Plain char may be signed, so bytes are compared as unsigned; otherwise 0xC3 could read as a
    // negative number and miss every range below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    // The lead byte gives the length, the smallest code point allowed at that length and the first
    // payload bits. 0xC0 and 0xC1 are left out because they could only start overlong forms of
    // ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to s[i + len - 1].
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For C3 A9, cp starts at 3, then 3 * 64 + 0x29 =
        // 233, which is U+00E9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects what the byte pattern alone lets through: overlong forms (E0 80 80 gives 0, below
    // 0x800), values past U+10FFFF (F4 90 80 80) and UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Writes s so that ReadQuoted gives back the same bytes, whatever they are. Well-formed UTF-8
// stays readable in the file, while control bytes and stray high bytes become escapes, so an entry
// can't break out of its line.
void AppendQuoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A high byte that starts no valid sequence falls through to the switch and is escaped
        // alone; the scan then resumes at the very next byte.
        if (c >= 0x80) {
            if (std::size_t n = Utf8Length(s, i)) {
                out.append(s.substr(i, n));
                i += n;
                continue;
            }
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Catches the remaining control bytes, DEL and malformed high bytes. The two
                // digits are the high and low half of the byte, so 0x1F becomes \x1F.
                if (c < 0x20 || c >= 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// Accepts both cases although the writer makes upper case only. Returns -1 for anything else,
// which ReadQuoted also uses for digits past the end of the line.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at the start of `rest` and advances past it.
bool ReadQuoted(std::string_view& rest, std::string& out, std::string& error) {
    if (rest.empty() || rest.front() != '"') {
        error = "expected a quoted text";
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            // i is the index of the closing quote, so the quote goes too and rest begins with
            // whatever follows it. On the failing paths rest stays where it was, though out may
            // already hold part of the text.
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c != '\\') {
            // The writer escapes every control byte, so a raw one is damage (a NUL, a split line).
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                error = "raw control character in a quoted text";
                return false;
            }
            out += c;
            continue;
        }
        // A backslash as the last character leaves the loop and ends as an unterminated text.
        if (++i >= rest.size()) break;
        switch (rest[i]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // The bounds are checked for each digit separately, so a line cut off after \x or
                // after one digit is an error and not a read past the view.
                const int hi = i + 1 < rest.size() ? HexDigit(rest[i + 1]) : -1;
                const int lo = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "bad \\x escape";
                    return false;
                }
                // For \x1F this is 1 * 16 + 15 = 31. i moves over the two digits and the loop's
                // own ++i then leaves the last one.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                error = "unknown escape";
                return false;
        }
    }
    error = "unterminated quoted text";
    return false;
}

std::string FloatText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return "nan";
    return std::string(buf, end);
}

// Succeeds only if the whole text is one number in range. For an int, "12abc" and "1.5" stop
// before the end, and a value too large for T comes back with an error code; all of them are
// refused.
template <class T>
bool ReadNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no '+' and, for floats, reads "-nan"; the writer only makes what it reads.
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && end == last;
}

// Splits a line such as: int "lives" 3. The first space ends the type, ReadQuoted consumes the key
// and leaves " 3", and removing one space leaves "3" for the number. Keys may hold spaces because
// the split happens before the opening quote. Exactly one space is accepted between the parts.
// value is assigned only on success.
bool ParseLine(std::string_view line, std::string& key, PreferenceStore::Value& value, std::string& error) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        error = "expected <type> \"<key>\" <value>";
        return false;
    }
    const std::string_view type = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    if (!ReadQuoted(rest, key, error)) return false;
    if (rest.empty() || rest.front() != ' ') {
        error = "expected a value after the key";
        return false;
    }
    rest.remove_prefix(1);
    if (type == "string") {
        std::string text;
        if (!ReadQuoted(rest, text, error)) return false;
        if (!rest.empty()) {
            error = "text after the value";
            return false;
        }
        // The C++ type assigned here picks the variant alternative, and with it which getter will
        // find the entry later.
        value = std::move(text);
        return true;
    }
    if (type == "int") {
        int v = 0;
        if (!ReadNumber(rest, v)) {
            error = "bad integer";
            return false;
        }
        value = v;
        return true;
    }
    if (type == "float") {
        float v = 0;
        if (!ReadNumber(rest, v)) {
            error = "bad float";
            return false;
        }
        value = v;
        return true;
    }
    error = "unknown type \"" + std::string(type) + "\"";
    return false;
}

// --- files ---

bool SameBytes(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    if (fs::file_size(file, ec) != bytes.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    std::string text(bytes.size(), '\0');
    return in.read(text.data(), static_cast<std::streamsize>(text.size())) && text == bytes;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// --- PreferenceStore -------------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {
    Load();
}

// Replaces an existing entry whatever its type was, so a key holds one value of one type. Nothing
// is written until Save.
void PreferenceStore::SetString(std::string_view key, std::string value) {
    values_.insert_or_assign(std::string(key), std::move(value));
}

// The fallback is returned both for a missing key and for a key stored as another type.
std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
}

// There is no conversion between types: after SetFloat("x", 2), GetInt("x", 7) returns 7.
int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// Deleting a missing key does nothing. The entry remains in the file until the next Save.
void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

// Clears memory only; a Save afterwards leaves a file with just the header line.
void PreferenceStore::DeleteAll() {
    values_.clear();
}

// An empty path stands for a store without a data directory, which Save refuses to write.
std::filesystem::path PreferenceStore::file() const {
    return dir_.empty() ? fs::path{} : dir_ / kFileName;
}

// Builds the complete file text, since each save replaces the whole file. Each branch must write a
// form that ParseLine accepts, and a new value type needs a branch here and there.
std::string PreferenceStore::Serialise(const Map& values) {
    std::string out(kHeader);
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "int ";
            AppendQuoted(out, key);
            out += ' ';
            out += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            out += "float ";
            AppendQuoted(out, key);
            out += ' ';
            out += FloatText(*f);
        } else {
            out += "string ";
            AppendQuoted(out, key);
            out += ' ';
            AppendQuoted(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    return out;
}

// Fills out from text and lists the lines it had to skip; one bad line doesn't stop the rest. When
// a key appears twice, the later line wins.
void PreferenceStore::Parse(std::string_view text, Map& out, std::vector<BadLine>& bad) {
    out.clear();
    bad.clear();
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number reported matches what a text
        // editor shows.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline: end is then npos, substr takes the whole remainder,
        // and emptying text here ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts files whose line ends were changed to CRLF; otherwise the '\r' would be taken as
        // part of the value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::string key;
        Value value;
        std::string error;
        if (!ParseLine(line, key, value, error)) {
            bad.push_back({lineNumber, std::move(error)});
            continue;
        }
        out.insert_or_assign(std::move(key), std::move(value));
    }
}

// Must agree with the names Salvage and MoveAside build from the path, because Salvage searches
// the directory by this prefix for an earlier copy.
std::string PreferenceStore::AsidePrefix() {
    return std::string(kFileName) + ".damaged-";
}

// Ends in one of four ways: no file and an empty store, a parsed file with perhaps some lines
// salvaged, an unusable file moved aside, or an unreadable file left in place with writes blocked
// so that a save can't replace data nobody has seen.
void PreferenceStore::Load() {
    const fs::path path = file();
    // Temporaries of processes that are gone are what a save cut short left behind; the store
    // itself is intact.
    DurableFile::RemoveStaleTemporaries(path);

    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // Tested before ec, because a missing file may set ec as well and is the normal first run, not
    // an error.
    if (status.type() == fs::file_type::not_found) return;
    const auto unreadable = [&](const std::string& why) {
        BlockWrites("the store " + path.string() + " could not be read (" + why + ")");
        Log::Error("Preference store " + path.string() + " can't be read (" + why +
                   "); it is left as it is and nothing will be written to it");
    };
    if (ec) return unreadable(ec.message());
    // The status is that of the link itself, so a linked store is let through here, and file_size
    // below follows the link to its target.
    if (status.type() != fs::file_type::regular && status.type() != fs::file_type::symlink)
        return MoveAside("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return unreadable(ec.message());
    // Checked before the buffer is allocated, so a huge file can't demand its size in memory.
    if (size > kMaxFileBytes)
        return MoveAside("it is " + std::to_string(size) + " bytes, over the limit of " +
                         std::to_string(kMaxFileBytes));

    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable(std::strerror(errno));
    std::string text(static_cast<std::size_t>(size), '\0');
    // The size was taken earlier. A short read means the file shrank since then, and a byte left
    // over means it grew; either way the text may be half of something, so it is not parsed.
    if (!in.read(text.data(), static_cast<std::streamsize>(size)) || in.peek() != EOF)
        return unreadable("the read failed or the file changed while it was read");
    Parse(text, values_, skipped_);
    if (text.starts_with(kByteOrderMark))
        Log::Warning("Preference store " + path.string() + " starts with a byte-order mark; it is ignored");
    if (!skipped_.empty()) Salvage(text);
}

// Some lines did not parse: the rest is kept, and the original goes aside (once) before any later
// save could write over the skipped lines.
void PreferenceStore::Salvage(const std::string& original) {
    const fs::path path = file();
    for (const BadLine& bad : skipped_)
        Log::Error("Preference store " + path.string() + " line " + std::to_string(bad.line) +
                   " skipped: " + bad.why);
    const std::string summary = std::to_string(skipped_.size()) + " bad line" +
                                (skipped_.size() == 1 ? "" : "s") + " skipped, " +
                                std::to_string(values_.size()) + " entries kept";
    // The same damaged file opened again (a run that could not write the cleaned store) is not
    // copied again.
    std::error_code ec;
    // If the directory can't be listed, the loop just ends and a new copy is made below.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(AsidePrefix()) && SameBytes(it->path(), original)) {
            keptAside_ = it->path();
            Log::Error("Preference store " + path.string() + ": " + summary + "; the original is kept in " +
                       keptAside_.string());
            return;
        }
    }
    const fs::path aside = DurableFile::AsideName(path.string() + ".damaged-");
    std::string error;
    // The copy has to exist before any Save, since Save replaces the original. If it fails, the
    // entries already parsed stay usable in memory and only writing is blocked.
    if (!DurableFile::CreateNew(aside, original, error)) {
        BlockWrites("the damaged store " + path.string() + " could not be kept aside (" + error + ")");
        Log::Error("Preference store " + path.string() + ": " + summary +
                   ", but the original could not be kept aside (" + error +
                   "); nothing will be written to it");
        return;
    }
    keptAside_ = aside;
    Log::Error("Preference store " + path.string() + ": " + summary + "; the original was kept in " +
               aside.string());
}

// Something that is not a store file at all (a directory, an oversized file) is moved out of the way
// whole; nothing in it can be kept.
void PreferenceStore::MoveAside(const std::string& reason) {
    const fs::path path = file();
    const fs::path aside = DurableFile::AsideName(path.string() + ".damaged-");
    std::error_code ec;
    // Runs before anything was parsed, so the store starts empty, and a successful rename frees
    // the path for the next Save.
    fs::rename(path, aside, ec);
    if (ec) {
        BlockWrites("the damaged store " + path.string() + " could not be moved aside (" + ec.message() +
                    ")");
        Log::Error("Preference store " + path.string() + " is damaged (" + reason +
                   ") and could not be moved aside (" + ec.message() + "); nothing will be written to it");
        return;
    }
    keptAside_ = aside;
    Log::Error("Preference store " + path.string() + " is damaged (" + reason + "); moved aside to " +
               aside.string() + "; starting with an empty store");
}

// The background writer: one thread per store, one job slot. A save queued while another is written
// replaces the waiting text, so a burst of saves costs one write of the newest.
class PreferenceStore::Writer {
public:
    Writer() : thread_([this] { Run(); }) {}
    ~Writer() {
        {
            // stop_ changes under the lock so that the thread can't check its condition, miss the
            // change and then sleep through the notification.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();  // writes what is still queued first
    }

    void Queue(fs::path file, std::string text) {
        {
            std::lock_guard lock(mutex_);
            next_ = Job{std::move(file), std::move(text)};
        }
        wake_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        // Both conditions are needed: next_ is already empty while the job taken from it is still
        // being written.
        idle_.wait(lock, [this] { return !next_ && !writing_; });
    }
    // The failure of a write since the last call, if any.
    std::optional<std::string> TakeFailure() {
        std::lock_guard lock(mutex_);
        // Hands over the failure and clears it, so one failed write is reported once.
        return std::exchange(failure_, std::nullopt);
    }

private:
    struct Job {
        fs::path file;
        std::string text;
    };
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || next_; });
            // The job is tested rather than stop_, so a job still waiting at shutdown is written
            // first and the thread ends on the next pass.
            if (!next_) return;
            Job job = std::move(*next_);
            next_.reset();
            writing_ = true;
            // The lock is released during the disk write, so Queue and TakeFailure don't wait for
            // the disk. Job owns its path and text, and nothing else touches them meanwhile.
            lock.unlock();
            std::string error;
            const bool written = DurableFile::Replace(job.file, job.text, error);
            lock.lock();
            writing_ = false;
            // A later success does not erase an earlier failure; it stays until someone takes it,
            // while a newer failure replaces it.
            if (!written) failure_ = std::move(error);
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<Job> next_;
    bool writing_ = false;
    bool stop_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;  // last: starts once the rest is built
};

PreferenceStore::PreferenceStore() = default;

// Defined here because destroying writer_ needs the complete Writer type. Its destructor waits for
// the thread, so a queued save is finished before the store is gone.
PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::WriteInBackground(bool on) {
    if (on == writesInBackground()) return;
    if (on) {
        writer_ = std::make_unique<Writer>();
        return;
    }
    // Flush comes before the reset so that a failure of the last write is still logged and kept in
    // lastSaveError_; after the reset there is no writer left to ask.
    Flush();
    writer_.reset();
}

// Moves a failure from the writer thread to the caller's side, so lastSaveError_ is not touched by
// the thread. Returns true when there is no writer or nothing failed since the last call.
bool PreferenceStore::ReportBackgroundFailure() const {
    if (!writer_) return true;
    std::optional<std::string> failure = writer_->TakeFailure();
    if (!failure) return true;
    lastSaveError_ = *failure;
    Log::Error("Preferences not saved: " + *failure);
    return false;
}

// Waits until the queued text is on its way out of the writer, then tells whether a write failed.
// Without a writer, Save has already reported its own result.
bool PreferenceStore::Flush() const {
    if (!writer_) return true;
    writer_->WaitIdle();
    return ReportBackgroundFailure();
}

// Without a writer the result is that of this very write. With one, true means that the text was
// queued and no earlier failure was pending; call Flush to learn how this write went.
bool PreferenceStore::Save() const {
    const auto fail = [this](const std::string& what) {
        lastSaveError_ = what;
        Log::Error("Preferences not saved: " + what);
        return false;
    };
    if (dir_.empty()) {
        lastSaveError_ = "the store has no data directory";
        Log::Warning("Preferences not saved: " + lastSaveError_);
        return false;
    }
    if (!blocked_.empty()) return fail(blocked_);
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return fail("can't create " + dir_.string() + ": " + ec.message());
    if (writer_) {
        // Asked before queueing, so a quick failure of the new job can't be mistaken for that of
        // an earlier one. The new text is queued even if the earlier write failed, which serves as
        // a retry.
        const bool earlierWritten = ReportBackgroundFailure();
        // Serialised on the calling thread: the writer gets its own text and doesn't read values_,
        // so entries may change while it writes.
        writer_->Queue(file(), Serialise(values_));
        if (earlierWritten) lastSaveError_.clear();
        return earlierWritten;
    }
    std::string error;
    if (!DurableFile::Replace(file(), Serialise(values_), error)) return fail(error);
    lastSaveError_.clear();
    return true;
}

// --- PlayerPrefs -----------------------------------------------------------------------------------

namespace PlayerPrefs {
namespace {

// current points either at owned or at a store that belongs to the caller of Use, in which case
// owned is empty.
struct Slot {
    std::unique_ptr<PreferenceStore> owned;
    PreferenceStore* current = nullptr;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

// Opens the store in the application's data directory if none is set, so even a first getter call
// reads the file.
PreferenceStore& Current() {
    Slot& s = TheSlot();
    if (!s.current) Open(Application::persistentDataPath());
    return *s.current;
}

void Open(const std::filesystem::path& dataDir) {
    Slot& s = TheSlot();
    s.owned = std::make_unique<PreferenceStore>(dataDir);
    s.current = s.owned.get();
}

// Takes no ownership: the given store must outlive its use here, until Open, Use or Reset replaces
// it.
void Use(PreferenceStore& store) {
    Slot& s = TheSlot();
    s.owned.reset();
    s.current = &store;
}

// The next call that goes through Current opens the default store again and reads its file afresh.
// Unsaved changes in an owned store are dropped.
void Reset() {
    Slot& s = TheSlot();
    s.owned.reset();
    s.current = nullptr;
}

void SetString(std::string_view key, std::string value) {
    Current().SetString(key, std::move(value));
}
std::string GetString(std::string_view key, std::string_view fallback) {
    return Current().GetString(key, fallback);
}
void SetInt(std::string_view key, int value) {
    Current().SetInt(key, value);
}
int GetInt(std::string_view key, int fallback) {
    return Current().GetInt(key, fallback);
}
void SetFloat(std::string_view key, float value) {
    Current().SetFloat(key, value);
}
float GetFloat(std::string_view key, float fallback) {
    return Current().GetFloat(key, fallback);
}
bool HasKey(std::string_view key) {
    return Current().HasKey(key);
}
void DeleteKey(std::string_view key) {
    Current().DeleteKey(key);
}
void DeleteAll() {
    Current().DeleteAll();
}
bool Save() {
    return Current().Save();
}
bool Flush() {
    // Reads the slot directly instead of calling Current, so flushing at shutdown doesn't open and
    // load a store that was not used.
    PreferenceStore* store = TheSlot().current;
    return !store || store->Flush();
}

}  // namespace PlayerPrefs
}  // namespace engine
