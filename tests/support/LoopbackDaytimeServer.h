// A daytime server on 127.0.0.1 for tests of the clock: it listens on a free port picked by the
// system and answers every connection the way it was told, on a thread of its own, until it is
// destroyed. Nothing leaves the machine.
//
//   LoopbackDaytimeServer good(LoopbackDaytimeServer::Reply, LoopbackDaytimeServer::NistLine(...));
//   LoopbackDaytimeServer silent(LoopbackDaytimeServer::Silent);
//   servers = {good.endpoint()};
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/TcpClient.h"

class LoopbackDaytimeServer {
public:
    enum Behaviour {
        Reply,    // sends the reply and closes
        Silent,   // accepts and never answers nor closes
        Trickle,  // sends the reply one byte a second
        Flood,    // sends megabytes, then closes
    };

    explicit LoopbackDaytimeServer(Behaviour behaviour, std::string reply = {});
    ~LoopbackDaytimeServer();
    LoopbackDaytimeServer(const LoopbackDaytimeServer&) = delete;
    LoopbackDaytimeServer& operator=(const LoopbackDaytimeServer&) = delete;

    std::uint16_t port() const { return port_; }
    engine::TcpEndpoint endpoint() const { return {"127.0.0.1", port_}; }
    int connections() const { return connections_.load(); }

    // A loopback port nobody listens on (bound once, then released).
    static std::uint16_t RefusedPort();
    // NIST's daytime line for that moment (UTC) and modified Julian day, with its leading line break.
    static std::string NistLine(int julianDay, int year, int month, int day, int hour, int minute,
                                int second);

private:
    void Serve();
    void Answer(int connection);
    bool Stopping(int timeoutMs) const;

    Behaviour behaviour_;
    std::string reply_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};
