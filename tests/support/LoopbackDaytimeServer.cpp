/*
 * Runs one worker thread that accepts connections and answers them one after another, so a second
 * client waits until the first is finished. The constructor opens the listener and the stop pipe
 * before it starts the worker, which uses both. The waits for a connection, on a silent client and
 * between trickled bytes also watch the pipe, so the destructor can end them by writing to it.
 */
#include "tests/support/LoopbackDaytimeServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kFloodBytes = 8u * 1024u * 1024u;

int ListenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still zero, which lets the system choose a free one; getsockname then
    // writes the chosen port back into address.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("loopback server: cannot listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

LoopbackDaytimeServer::LoopbackDaytimeServer(Behaviour behaviour, std::string reply)
    : behaviour_(behaviour), reply_(std::move(reply)) {
    listener_ = ListenOnLoopback(port_);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("loopback server: no pipe");
    thread_ = std::thread([this] { Serve(); });
}

LoopbackDaytimeServer::~LoopbackDaytimeServer() {
    const char stop = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe_[1], &stop, 1);
    // Joined before the descriptors are closed, since the worker uses them until it returns.
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

bool LoopbackDaytimeServer::Stopping(int timeoutMs) const {
    // The stop byte is never read, so the pipe stays readable and every later poll sees it too.
    pollfd p{stopPipe_[0], POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void LoopbackDaytimeServer::Serve() {
    for (;;) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Counted before answering, so a connection still being held open already shows in
        // connections().
        ++connections_;
        Answer(connection);
        ::close(connection);
        if (Stopping(0)) return;
    }
}

void LoopbackDaytimeServer::Answer(int connection) {
    switch (behaviour_) {
        case Reply:
            ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            return;
        case Silent:
            // Hold the connection open until the client gives up (it closes) or the test ends.
            for (;;) {
                pollfd p[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
                ::poll(p, 2, -1);
                char byte;
                // A result of 0 means the client closed and -1 an error; a byte that did arrive is
                // dropped and the wait goes on.
                if (p[1].revents || (p[0].revents && ::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0)) return;
            }
        case Trickle:
            for (char c : reply_) {
                // The stop check doubles as the one-second pause, so a 10-byte reply takes about
                // ten seconds.
                if (::send(connection, &c, 1, MSG_NOSIGNAL) != 1 || Stopping(1000)) return;
            }
            return;
        case Flood: {
            const std::vector<char> chunk(64 * 1024, '7');
            for (std::size_t sent = 0; sent < kFloodBytes; sent += chunk.size())
                if (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
            return;
        }
    }
}

std::uint16_t LoopbackDaytimeServer::RefusedPort() {
    std::uint16_t port = 0;
    ::close(ListenOnLoopback(port));
    return port;
}

std::string LoopbackDaytimeServer::NistLine(int julianDay, int year, int month, int day, int hour, int minute,
                                            int second) {
    char line[64];
    // Only the last two digits of the year are sent: 2024 becomes 24.
    std::snprintf(line, sizeof line, "\n%05d %02d-%02d-%02d %02d:%02d:%02d 00 0 0  50.0 UTC(NIST) *\n",
                  julianDay, year % 100, month, day, hour, minute, second);
    return line;
}
