// One writer per data directory: a second taker is told who holds the lock, and a holder that dies in
// any way, a kill included, leaves no lock behind.
#include "engine/DirectoryLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

class DirectoryLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexlings-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // What a second process gets when it tries the lock now: 0 Taken, 1 Busy, 2 Failed.
    int TryInAnotherProcess() const {
        const pid_t child = ::fork();
        if (child == 0) {
            DirectoryLock lock;
            ::_exit(static_cast<int>(lock.Acquire(dir / "data")));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(DirectoryLockTest, OneHolderAtATimeAndTheSecondIsToldWho) {
    DirectoryLock lock;
    ASSERT_EQ(lock.Acquire(dir / "data"), DirectoryLock::Outcome::Taken) << lock.error();
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_EQ(TryInAnotherProcess(), 1);

    DirectoryLock second;
    // Within one process the lock is per descriptor, so a second taker here is refused too.
    ASSERT_EQ(second.Acquire(dir / "data"), DirectoryLock::Outcome::Busy);
    EXPECT_EQ(second.holder(), "process " + std::to_string(::getpid()));

    lock.Release();
    EXPECT_EQ(TryInAnotherProcess(), 0);
    DirectoryLock moved = std::move(second);
    EXPECT_FALSE(moved.held());
    ASSERT_EQ(moved.Acquire(dir / "data"), DirectoryLock::Outcome::Taken);
    EXPECT_EQ(TryInAnotherProcess(), 1);
}

TEST_F(DirectoryLockTest, AKilledHolderLeavesNoLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        DirectoryLock lock;
        const char ok = lock.Acquire(dir / "data") == DirectoryLock::Outcome::Taken;
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_TRUE(ok);
    DirectoryLock lock;
    EXPECT_EQ(lock.Acquire(dir / "data"), DirectoryLock::Outcome::Busy);
    EXPECT_EQ(lock.holder(), "process " + std::to_string(holder));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(lock.Acquire(dir / "data"), DirectoryLock::Outcome::Taken);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DirectoryLockTest, APathThatIsNoDirectoryFails) {
    std::ofstream(dir / "file") << "x";
    DirectoryLock lock;
    EXPECT_EQ(lock.Acquire(dir / "file"), DirectoryLock::Outcome::Failed);
    EXPECT_NE(lock.error().find((dir / "file").string()), std::string::npos) << lock.error();
}

}  // namespace
}  // namespace engine
