/*
 * Picks a display by looking for Xvfb first and falling back on an existing DISPLAY. Launch forks
 * the server and reads its display number back through a pipe. Both branches fill either display_
 * or skip_, and Start exports the display only while skip_ is empty.
 */
#include "engine/desktop/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    // For "/usr/bin:/bin", start goes 0, 9, 14 and the loop ends past size 13; min turns npos into
    // the end of the last entry.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

XvfbServer::~XvfbServer() {
    // Still -1 when the desktop's display is used, and kill(-1) would signal every process it may.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool XvfbServer::Start() {
    // Later calls repeat the first outcome; a failure is not retried.
    if (started_) return skip_.empty();
    started_ = true;
    if (OnPath("Xvfb")) {
        Launch();
    } else if (const char* desktop = std::getenv("DISPLAY"); desktop && *desktop) {
        display_ = desktop;
    } else {
        skip_ = "no display and no Xvfb (scripts/install-deps installs it)";
    }
    if (!skip_.empty()) return false;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}

bool XvfbServer::Launch() {
    int fds[2];
    if (::pipe(fds) != 0) {
        skip_ = "cannot make a pipe for Xvfb";
        return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the process that wanted it
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // pipe() sets no close-on-exec flag, so this descriptor stays open in Xvfb.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        skip_ = "cannot start Xvfb";
        return false;
    }
    // Xvfb writes the number of the display it took once it is ready for clients.
    std::string number;
    // The timeout restarts for each byte. If exec fails, the child's exit closes the last write
    // end and read returns 0, leaving number empty.
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, kStartTimeoutMs) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        skip_ = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number;
    return true;
}

}  // namespace engine
