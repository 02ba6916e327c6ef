#include "engine/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {
namespace {

// The holder writes its id just after taking the lock; a file created a moment ago may not hold it
// yet, so an empty one is read again for a little while.
std::string ReadHolder(int fd) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        std::string pid;
        for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) pid += text[i];
        if (!pid.empty()) return "process " + pid;
        ::usleep(2000);
    }
    return "another process";
}

}  // namespace

DirectoryLock::~DirectoryLock() {
    Release();
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), holder_(std::move(other.holder_)), error_(std::move(other.error_)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
    }
    return *this;
}

DirectoryLock::Outcome DirectoryLock::Acquire(const std::filesystem::path& dir) {
    assert(fd_ < 0 && "the lock is held already");
    holder_.clear();
    error_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error_ = "can't create " + dir.string() + ": " + ec.message();
        return Outcome::Failed;
    }
    const std::filesystem::path file = dir / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = "can't open " + file.string() + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    int rc = 0;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            holder_ = ReadHolder(fd);
        else
            error_ = "can't lock " + file.string() + ": " + std::strerror(err);
        ::close(fd);
        return err == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
    }
    // The id is for the message of a second writer only; failing to write it changes nothing.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) ==
                                                                       static_cast<ssize_t>(pid.size());
    fd_ = fd;
    return Outcome::Taken;
}

void DirectoryLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor releases the lock
    fd_ = -1;
}

}  // namespace engine
