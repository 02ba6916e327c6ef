// Plain log lines at three levels, written to stderr and optionally a file.
// Tests capture lines with a LogCapture; while one is alive nothing goes to stderr.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(LogLevel level, std::string_view line);

// Lines below this level are dropped (default Info: everything is written).
void SetMinimumLevel(LogLevel level);
// Also append every line to this file; an empty path stops file output.
void SetFile(const std::filesystem::path& path);
// Silences stderr (the headless runner's --quiet); capture and file output go on.
void SetStderr(bool enabled);
}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line written while it lives. Captures nest; the innermost collects.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // True when some captured line contains `text`.
    bool Contains(std::string_view text) const;
    // True when some captured line of this level contains `text`.
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* outer_ = nullptr;
};

}  // namespace engine
