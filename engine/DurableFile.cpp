/*
 * Writes whole files durably and clears up after writers that died. Replace and CreateNew both
 * pass their bytes to WriteFlushed, which creates, fills and flushes one file, and then flush the
 * parent directory so that the new entry lasts too. Replace does this on a temporary beside the
 * target and renames it into place. The process id in the temporary's name is what
 * RemoveStaleTemporaries later reads back to tell abandoned files from those still in use.
 */
#include "engine/DurableFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

namespace engine::DurableFile {
namespace {

namespace fs = std::filesystem;

// A write may accept only part of the data, so the loop drops what was taken and goes on; a call
// interrupted by a signal is repeated.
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

// Makes a finished rename or creation durable.
void SyncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `bytes` into a file created with `flags` and flushes it; on failure the file is removed.
bool WriteFlushed(const fs::path& path, int flags, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        error = "can't create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno and hide why the write or flush failed.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    error = "writing " + path.string() + " failed: " + std::strerror(written ? errno : writeErrno);
    std::error_code ignored;
    fs::remove(path, ignored);
    return false;
}

bool ProcessIsGone(std::string_view pidText) {
    int pid = 0;
    const auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // kill gives zero and negative ids a wider meaning than one process, so they are turned down,
    // as is text that is not wholly a number.
    if (ec != std::errc{} || end != pidText.data() + pidText.size() || pid <= 0) return false;
    // Signal 0 sends nothing and only tests the id. A process of another user gives EPERM, not
    // ESRCH, and so counts as alive.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryPrefix(const fs::path& path) {
    return path.filename().string() + ".tmp-";
}

bool Replace(const fs::path& path, std::string_view bytes, std::string& error) {
    static std::atomic<unsigned> sequence{0};
    const fs::path temp = path.parent_path() / (TemporaryPrefix(path) + std::to_string(::getpid()) + "-" +
                                                std::to_string(sequence.fetch_add(1)));
    if (!WriteFlushed(temp, O_EXCL, bytes, error)) return false;
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        error = "can't replace " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    SyncDirectory(path.parent_path());
    return true;
}

bool CreateNew(const fs::path& path, std::string_view bytes, std::string& error) {
    if (!WriteFlushed(path, O_EXCL, bytes, error)) return false;
    SyncDirectory(path.parent_path());
    return true;
}

fs::path AsideName(const std::string& prefix) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return FreeName(prefix + stamp);
}

fs::path FreeName(const std::string& base) {
    fs::path name = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void RemoveStaleTemporaries(const fs::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // For prefs.txt, the file prefs.txt.tmp-1234-0 leaves 1234-0 here, and the part before the
        // dash, 1234, is the process to test.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || !ProcessIsGone(rest.substr(0, dash))) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

}  // namespace engine::DurableFile
