/*
 * Opens a TCP connection, sends nothing and collects what the peer sends until it closes.
 * Resolving, connecting and reading run in that order, each with its own time limit cut short by
 * the caller's deadline, and a failed stage ends the call with its status. Sockets are
 * non-blocking, so connecting and reading wait in poll() for no longer than the time left. A name
 * look-up cannot be bounded that way, so it runs on a detached thread that shares its result with
 * the waiting caller.
 */
#include "engine/TcpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = TcpClient::Clock;

// The storage is large enough for IPv4 and IPv6 alike; the family stored in it decides what kind
// of socket Connect opens.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Sole owner of a descriptor. Copying is disabled because two owners would close the same number
// twice, and by the second time it could belong to something else.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

Clock::time_point Earlier(Clock::time_point a, Clock::time_point b) {
    return std::min(a, b);
}

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Milliseconds until `until` for poll(), rounded up so a wait never ends early; 0 once it passed.
int MillisUntil(Clock::time_point until) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Long waits are cut to a minute, which keeps the cast in range; WaitFor polls again until the
    // real end is reached.
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

// One poll() for `events`, resumed after signals; false when `until` passed first or poll failed.
bool WaitFor(int fd, short events, Clock::time_point until, short& revents) {
    for (;;) {
        pollfd p{fd, events, 0};
        // Even when `until` has passed, this polls once with a zero timeout, so a descriptor that
        // is already ready still counts.
        const int n = ::poll(&p, 1, MillisUntil(until));
        if (n > 0) {
            // These may be error or hang-up flags rather than the requested event; the caller
            // learns which from its next socket call.
            revents = p.revents;
            return true;
        }
        if (n == 0) {
            if (Clock::now() >= until) return false;
            continue;
        }
        if (errno != EINTR) return false;
    }
}

// Recognises address literals without the resolver, so they never cost a thread or a wait. Ports
// are stored in network byte order, as the socket calls expect.
std::optional<Address> NumericAddress(const std::string& host, std::uint16_t port) {
    Address a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        a.length = sizeof(sockaddr_in);
        return a;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        a.length = sizeof(sockaddr_in6);
        return a;
    }
    return std::nullopt;
}

// The state a look-up thread shares with its caller; whoever lets go last frees it.
struct Lookup {
    // Guards the fields below, which the look-up thread fills in once and the caller reads after
    // `finished` is set.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool failed = false;
    std::vector<Address> addresses;
};

void RunLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    std::vector<Address> addresses;
    // At most eight addresses are kept, which bounds how many connection attempts can follow.
    // After a failed look-up `found` is not walked.
    for (addrinfo* ai = rc == 0 ? found : nullptr; ai && addresses.size() < 8; ai = ai->ai_next) {
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = static_cast<socklen_t>(ai->ai_addrlen);
        addresses.push_back(a);
    }
    if (found) ::freeaddrinfo(found);
    // Locked only now, after the slow look-up. The caller needs this mutex to return from its
    // wait, so holding it during getaddrinfo would defeat the time limit.
    std::lock_guard lock(lookup->mutex);
    lookup->addresses = std::move(addresses);
    lookup->failed = lookup->addresses.empty();
    lookup->finished = true;
    lookup->done.notify_all();
}

// Literals are answered at once, and names go to a look-up thread that is waited for until
// `until`. On a time-out the thread is left to finish by itself and its result is dropped.
TcpStatus Resolve(const TcpEndpoint& endpoint, Clock::time_point until, std::vector<Address>& out) {
    if (auto numeric = NumericAddress(endpoint.host, endpoint.port)) {
        out.push_back(*numeric);
        return TcpStatus::Ok;
    }
    // Names only from the characters host names are made of: nothing else reaches the resolver.
    const bool plain = std::all_of(endpoint.host.begin(), endpoint.host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
    // 253 characters is the longest a DNS name can be in text form.
    if (endpoint.host.empty() || endpoint.host.size() > 253 || !plain) return TcpStatus::BadAddress;

    auto lookup = std::make_shared<Lookup>();
    try {
        // std::thread copies its arguments, so the look-up has its own host string and its own
        // share of the state and can outlive this call.
        std::thread(RunLookup, lookup, endpoint.host, endpoint.port).detach();
    } catch (const std::system_error&) {
        return TcpStatus::ResolveFailed;
    }
    std::unique_lock lock(lookup->mutex);
    // The predicate covers a look-up that finished before the wait began, as well as spurious
    // wake-ups.
    if (!lookup->done.wait_until(lock, until, [&] { return lookup->finished; }))
        return TcpStatus::ResolveTimedOut;
    if (lookup->failed) return TcpStatus::ResolveFailed;
    out = lookup->addresses;
    return TcpStatus::Ok;
}

TcpStatus StatusOfConnectError(int error) {
    return error == ECONNREFUSED ? TcpStatus::Refused : TcpStatus::ConnectFailed;
}

// A connected socket, or the reason there is none.
TcpStatus Connect(const Address& address, Clock::time_point until, std::unique_ptr<Socket>& out) {
    // Non-blocking, so that connect() returns at once and the wait can be timed; close-on-exec
    // keeps the descriptor out of programs this process starts.
    const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return TcpStatus::ConnectFailed;
    // Owned from here on, so each early return below closes the descriptor.
    auto socket = std::make_unique<Socket>(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        if (errno != EINPROGRESS) return StatusOfConnectError(errno);
        short revents = 0;
        if (!WaitFor(fd, POLLOUT, until, revents)) return TcpStatus::ConnectTimedOut;
        int error = 0;
        socklen_t length = sizeof(error);
        // Becoming writable only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return TcpStatus::ConnectFailed;
        if (error != 0) return StatusOfConnectError(error);
    }
    out = std::move(socket);
    return TcpStatus::Ok;
}

// The peer closing its side is the normal end and gives Ok, even with no bytes. On the other
// results `out` keeps what had arrived.
TcpStatus ReadAll(int fd, std::size_t maxBytes, Clock::time_point until, std::string& out) {
    std::array<char, 4096> buffer{};
    for (;;) {
        short revents = 0;
        if (!WaitFor(fd, POLLIN, until, revents)) return TcpStatus::ReplyTimedOut;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n == 0) return TcpStatus::Ok;
        if (n < 0) {
            // Readiness is only a hint, so a read that finds nothing goes back to waiting, still
            // under the same time limit.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return TcpStatus::ReadFailed;
        }
        // With a limit of 10 and 8 bytes held, room is 2: if 5 arrive, 2 are kept and the reply is
        // too long. If exactly 2 arrive, the reply is full but still valid, provided the peer then
        // closes. `out` starts empty and never passes the limit, so the subtraction cannot wrap.
        const std::size_t room = maxBytes - out.size();
        out.append(buffer.data(), std::min(static_cast<std::size_t>(n), room));
        if (static_cast<std::size_t>(n) > room) return TcpStatus::ReplyTooLong;
    }
}

}  // namespace

// Accepts "host", "host:80", "[::1]:80" and a bare "::1", which takes the default port. A colon
// with nothing after it, as in "host:", is refused. Whether the host itself makes sense is left to
// Resolve.
std::optional<TcpEndpoint> TcpEndpoint::Parse(std::string_view text, std::uint16_t defaultPort) {
    std::string_view host = text;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]" the bracket closes at index 4, so 3 characters are taken. "[]" gives an
        // empty host, which is refused further down.
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // More than one colon without brackets: a bare IPv6 address, no port.
        if (text.find(':') == colon) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
    }
    if (host.empty()) return std::nullopt;
    TcpEndpoint endpoint{std::string(host), defaultPort};
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Comparing `end` refuses trailing characters such as "80x", and the range check keeps the
        // cast to 16 bits exact.
        if (error != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        endpoint.port = static_cast<std::uint16_t>(value);
    }
    // Reached with 0 only when the text names no port and the default is 0.
    if (endpoint.port == 0) return std::nullopt;
    return endpoint;
}

// An IPv6 host gets its brackets back, so that Parse can tell its colons from the one before the
// port.
std::string TcpEndpoint::ToString() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string_view ToString(TcpStatus status) {
    switch (status) {
        case TcpStatus::Ok:
            return "ok";
        case TcpStatus::BadAddress:
            return "not a host name or address";
        case TcpStatus::ResolveFailed:
            return "host name not found";
        case TcpStatus::ResolveTimedOut:
            return "host name look-up timed out";
        case TcpStatus::Refused:
            return "connection refused";
        case TcpStatus::ConnectFailed:
            return "cannot connect";
        case TcpStatus::ConnectTimedOut:
            return "connect timed out";
        case TcpStatus::ReplyTimedOut:
            return "reply timed out";
        case TcpStatus::ReplyTooLong:
            return "reply too long";
        case TcpStatus::ReadFailed:
            return "connection broken while reading";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers
    // that check enum switches can point out a status left out.
    return "unknown";
}

TcpReply SocketTcpClient::ReadUntilClosed(const TcpEndpoint& endpoint, const TcpReadLimits& limits,
                                          Clock::time_point deadline) {
    TcpReply reply;
    std::vector<Address> addresses;
    // A stage's allowance starts when the stage does: with 5 seconds allowed but 2 left before the
    // deadline, the look-up gets 2.
    reply.status = Resolve(endpoint, Earlier(deadline, After(limits.resolveSeconds)), addresses);
    if (reply.status != TcpStatus::Ok) return reply;

    std::unique_ptr<Socket> socket;
    reply.status = TcpStatus::ConnectFailed;
    // Addresses are tried in the order found, each with a fresh connect allowance, until one
    // answers. If none does, the status is that of the last attempt, or a time-out once the
    // deadline has passed.
    for (const Address& address : addresses) {
        if (Clock::now() >= deadline) {
            reply.status = TcpStatus::ConnectTimedOut;
            break;
        }
        reply.status = Connect(address, Earlier(deadline, After(limits.connectSeconds)), socket);
        if (reply.status == TcpStatus::Ok) break;
    }
    if (reply.status != TcpStatus::Ok) return reply;

    // Bytes received before a failure stay in the reply, so callers must check the status before
    // treating them as complete.
    reply.status =
        ReadAll(socket->fd(), limits.maxBytes, Earlier(deadline, After(limits.replySeconds)), reply.bytes);
    return reply;
}

// One shared client, built on the first call; C++ makes that initialisation happen once even if
// threads race to it.
TcpClient& DefaultTcpClient() {
    static SocketTcpClient client;
    return client;
}

}  // namespace engine
