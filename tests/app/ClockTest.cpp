// `vexlings clock` run as a program against daytime servers on loopback, and the global --now option.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/LoopbackDaytimeServer.h"

namespace {

using Server = LoopbackDaytimeServer;

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

ProgramRun Vexlings(const std::string& args) {
    ProgramRun run;
    const std::string command = std::string("'") + VEXLINGS_BINARY + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Flag(const Server& server) {
    return " --server 127.0.0.1:" + std::to_string(server.port());
}

TEST(ClockCommandTest, PrintsTheTimeOfTheFirstServerThatAnswers) {
    Server silent(Server::Silent);
    Server good(Server::Reply, Server::NistLine(61398, 2026, 12, 24, 19, 50, 7));
    const ProgramRun run = Vexlings("clock" + Flag(silent) + Flag(good));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("2026-12-24T19:50:07Z from 127.0.0.1:" + std::to_string(good.port())),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("127.0.0.1:" + std::to_string(silent.port()) + ": reply timed out"),
              std::string::npos)
        << run.output;
}

TEST(ClockCommandTest, FailsWithALineWhenNoServerAnswers) {
    Server shortReply(Server::Reply, "\n61398 26-12-24\n");
    const ProgramRun run =
        Vexlings("clock" + Flag(shortReply) + " --server 127.0.0.1:" + std::to_string(Server::RefusedPort()));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("vexlings clock: no daytime server gave the time (2 listed"), std::string::npos)
        << run.output;
}

TEST(ClockCommandTest, RefusesBadServersAndBadTimes) {
    for (const char* args : {"clock --server 127.0.0.1:70000", "clock --server :13",
                             "--now 2026-02-30T00:00:00Z clock", "--now yesterday clock"}) {
        SCOPED_TRACE(args);
        const ProgramRun run = Vexlings(args);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}

}  // namespace
