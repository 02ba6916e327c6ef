// A TCP client for servers that speak first and then close the connection (the daytime protocol and
// its kin): connect, read everything until the peer closes, hand the bytes back.
//
// Every step is bounded, so a caller on the main thread knows its worst case before it asks:
// the host name look-up, the connect and the whole reply each have a time limit, the reply a size
// limit, and the call as a whole never outlives its deadline. Nothing here throws.
//
// Name look-up: a numeric address needs none. A host name is resolved on a helper thread that the
// call waits for at most `resolveSeconds`; on time-out the call gives up and the thread is left to
// finish on its own (it owns its state), since the system resolver cannot be interrupted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct TcpEndpoint {
    std::string host;  // a host name, an IPv4 address or an IPv6 address (brackets optional)
    std::uint16_t port = 0;

    // "host", "host:port", "[v6]:port"; nullopt for an empty host, a port outside 1..65535 or
    // anything that is not digits where the port goes.
    static std::optional<TcpEndpoint> Parse(std::string_view text, std::uint16_t defaultPort);
    // "host:port" ("[v6]:port" for IPv6 addresses).
    std::string ToString() const;
};

struct TcpReadLimits {
    double resolveSeconds = 1.0;  // host name look-up
    double connectSeconds = 1.0;  // TCP handshake, per address tried
    double replySeconds = 1.5;    // from connection to the peer's close, however it trickles in
    std::size_t maxBytes = 4096;  // a longer reply is cut off and refused
};

enum class TcpStatus {
    Ok,               // the peer closed after a reply within the limits
    BadAddress,       // the host is neither a usable name nor an address
    ResolveFailed,    // the look-up answered with no address
    ResolveTimedOut,  // the look-up did not answer in time
    Refused,          // nobody listens there
    ConnectFailed,    // unreachable, reset or another socket error
    ConnectTimedOut,  // no handshake in time
    ReplyTimedOut,    // the peer did not close in time
    ReplyTooLong,     // more than maxBytes
    ReadFailed,       // the connection broke while reading
};

std::string_view ToString(TcpStatus status);

struct TcpReply {
    TcpStatus status = TcpStatus::ConnectFailed;
    std::string bytes;  // what was read; the whole reply only when status is Ok
};

// The network back end. Callers hold the interface so a platform without sockets can bring its own.
class TcpClient {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~TcpClient() = default;
    // Reads the reply of `endpoint` within `limits`, and in any case gives up by `deadline`.
    virtual TcpReply ReadUntilClosed(const TcpEndpoint& endpoint, const TcpReadLimits& limits,
                                     Clock::time_point deadline) = 0;
};

// BSD sockets with non-blocking connects and poll().
class SocketTcpClient final : public TcpClient {
public:
    TcpReply ReadUntilClosed(const TcpEndpoint& endpoint, const TcpReadLimits& limits,
                             Clock::time_point deadline) override;
};

// The client the game uses unless told otherwise.
TcpClient& DefaultTcpClient();

}  // namespace engine
