/*
 * Sends each line that passes the minimum level to the innermost LogCapture or else to stderr, and
 * also to the log file if one is open. All settings sit in one process-wide LogState, and captures
 * form a stack linked through outer_.
 */
#include "engine/Log.h"

#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
    LogLevel minimum = LogLevel::Info;
    bool toStderr = true;
    std::ofstream file;
    // Innermost live capture, not owned; null when there is none.
    LogCapture* capture = nullptr;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info: ";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    // Relies on LogLevel's enumerators being declared in rising severity.
    if (level < s.minimum) return;
    if (s.capture) {
        s.capture->lines_.push_back({level, std::string(line)});
    } else if (s.toStderr) {
        // A string_view need not end in a null character, so the length is passed explicitly.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << line << '\n';
        // Flushed per line so that lines already written survive a crash of the process.
        s.file.flush();
    }
}

void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void SetMinimumLevel(LogLevel level) {
    State().minimum = level;
}
void SetStderr(bool enabled) {
    State().toStderr = enabled;
}

void SetFile(const std::filesystem::path& path) {
    LogState& s = State();
    // An ofstream that is already open refuses another open, so the old file is closed first.
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

}  // namespace Log

LogCapture::LogCapture() : outer_(State().capture) {
    State().capture = this;
}
LogCapture::~LogCapture() {
    // Restores the capture that was active before, which requires captures to be destroyed in
    // reverse order of creation.
    State().capture = outer_;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const LogLine& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const LogLine& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
