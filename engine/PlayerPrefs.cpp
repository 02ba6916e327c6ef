#include "engine/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/Application.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader =
    "# Vexlings preferences. One entry per line: <int|float|string> \"<key>\" <value>.\n";

// --- text escapes ---

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void AppendQuoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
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
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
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
                const int hi = i + 1 < rest.size() ? HexDigit(rest[i + 1]) : -1;
                const int lo = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "bad \\x escape";
                    return false;
                }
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

template <class T>
bool ReadNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no '+' and, for floats, reads "-nan"; the writer only makes what it reads.
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && end == last;
}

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

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes a finished rename durable.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path TempFile(const fs::path& dir) {
    return dir / (std::string(PreferenceStore::kFileName) + ".tmp");
}

}  // namespace

// --- PreferenceStore -------------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {
    Load();
}

void PreferenceStore::SetString(std::string_view key, std::string value) {
    values_.insert_or_assign(std::string(key), std::move(value));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
}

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

void PreferenceStore::DeleteAll() {
    values_.clear();
}

std::filesystem::path PreferenceStore::file() const {
    return dir_.empty() ? fs::path{} : dir_ / kFileName;
}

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

bool PreferenceStore::Parse(std::string_view text, Map& out, std::string& error) {
    out.clear();
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::string key;
        Value value;
        if (!ParseLine(line, key, value, error)) {
            error = "line " + std::to_string(lineNumber) + ": " + error;
            out.clear();
            return false;
        }
        out.insert_or_assign(std::move(key), std::move(value));
    }
    return true;
}

void PreferenceStore::Load() {
    const fs::path path = file();
    std::error_code ec;
    // A temporary file is what a save cut short left behind; the store itself is intact.
    fs::remove(TempFile(dir_), ec);

    const auto status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (ec) {
        Log::Error("Preference store " + path.string() + " can't be reached (" + ec.message() +
                   "); starting with an empty store");
        return;
    }
    if (status.type() != fs::file_type::regular) {
        MoveAside("not a regular file");
        return;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        MoveAside("can't read its size: " + ec.message());
        return;
    }
    if (size > kMaxFileBytes) {
        MoveAside("it is " + std::to_string(size) + " bytes, over the limit of " +
                  std::to_string(kMaxFileBytes));
        return;
    }

    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)) || in.peek() != EOF) {
        MoveAside("read failed or the file changed while reading");
        return;
    }
    std::string error;
    if (!Parse(text, values_, error)) MoveAside(error);
}

void PreferenceStore::MoveAside(const std::string& reason) const {
    const fs::path path = file();
    const std::string base = path.string() + ".damaged-" + Timestamp();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("Preference store " + path.string() + " is damaged (" + reason +
                   ") and could not be moved aside (" + ec.message() + "); starting with an empty store");
        return;
    }
    Log::Error("Preference store " + path.string() + " is damaged (" + reason + "); moved aside to " +
               aside.string() + "; starting with an empty store");
}

bool PreferenceStore::Save() const {
    if (dir_.empty()) {
        Log::Warning("Preferences not saved: the store has no data directory");
        return false;
    }
    const auto fail = [](const std::string& what) {
        Log::Error("Preferences not saved: " + what);
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return fail("can't create " + dir_.string() + ": " + ec.message());

    const std::string text = Serialise(values_);
    const fs::path temp = TempFile(dir_);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("can't create " + temp.string() + ": " + std::strerror(errno));
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        fs::remove(temp, ec);
        return fail("writing " + temp.string() + " failed: " + std::strerror(written ? errno : writeErrno));
    }
    fs::rename(temp, file(), ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        return fail("can't replace " + file().string() + ": " + reason);
    }
    SyncDirectory(dir_);
    return true;
}

// --- PlayerPrefs -----------------------------------------------------------------------------------

namespace PlayerPrefs {
namespace {

struct Slot {
    std::unique_ptr<PreferenceStore> owned;
    PreferenceStore* current = nullptr;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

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

void Use(PreferenceStore& store) {
    Slot& s = TheSlot();
    s.owned.reset();
    s.current = &store;
}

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

}  // namespace PlayerPrefs
}  // namespace engine
