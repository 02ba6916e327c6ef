// One writer per data directory: an exclusive lock on a file in the directory, held for as long as the
// owner lives and released by the system when the process ends in any way (a kill included), so a
// lock can never be left behind. The holder writes its process id into the file, so a second writer
// can say who holds it. Readers take no lock.
//
//     engine::DirectoryLock lock;
//     switch (lock.Acquire(dir)) { case Taken: ... case Busy: lock.holder() ... case Failed: lock.error() }
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DirectoryLock {
public:
    static constexpr std::string_view kFileName = "vexlings.lock";

    enum class Outcome {
        Taken,   // this process is the writer now
        Busy,    // another process holds it: holder() says which
        Failed,  // the lock file could not be made or locked: error() says why
    };

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Creates `dir` if needed and takes its lock without waiting. Taking a lock this object holds
    // already is a programming fault.
    Outcome Acquire(const std::filesystem::path& dir);
    void Release();
    bool held() const { return fd_ >= 0; }

    // After Busy: "process 1234", or "another process" when it has not written its id yet.
    const std::string& holder() const { return holder_; }
    // After Failed: why.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string holder_;
    std::string error_;
};

}  // namespace engine
