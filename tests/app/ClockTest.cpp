// `vexlings clock` run as a program against daytime servers on loopback, and the global --now option:
// the device clock set from outside, as offline money shows it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/LoopbackDaytimeServer.h"
#include "tests/support/RunProgram.h"

namespace {

using Server = LoopbackDaytimeServer;

// The leading space lets several of these be chained after the command name, as the option may be
// given more than once.
std::string Flag(const Server& server) {
    return " --server 127.0.0.1:" + std::to_string(server.port());
}

// The silent server is listed first, so the time can only come from the second one. The output
// must name both: the source of the time and the server that timed out.
TEST(ClockCommandTest, PrintsTheTimeOfTheFirstServerThatAnswers) {
    Server silent(Server::Silent);
    Server good(Server::Reply, Server::NistLine(61398, 2026, 12, 24, 19, 50, 7));
    const ProgramRun run = RunVexlings("clock" + Flag(silent) + Flag(good));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("2026-12-24T19:50:07Z from 127.0.0.1:" + std::to_string(good.port())),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("127.0.0.1:" + std::to_string(silent.port()) + ": reply timed out"),
              std::string::npos)
        << run.output;
}

// One server answers with a line cut off after the date, the other port refuses the connection.
// Both count as listed, though neither gives a time.
TEST(ClockCommandTest, FailsWithALineWhenNoServerAnswers) {
    Server shortReply(Server::Reply, "\n61398 26-12-24\n");
    const ProgramRun run = RunVexlings("clock" + Flag(shortReply) +
                                       " --server 127.0.0.1:" + std::to_string(Server::RefusedPort()));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("vexlings clock: no daytime server gave the time (2 listed"), std::string::npos)
        << run.output;
}

TEST(ClockCommandTest, RefusesBadServersAndBadTimes) {
    // One mistake per case: a port above 65535, an address without a host, a day that February
    // does not have, and a word in place of a timestamp.
    for (const char* args : {"clock --server 127.0.0.1:70000", "clock --server :13",
                             "--now 2026-02-30T00:00:00Z clock", "--now yesterday clock"}) {
        SCOPED_TRACE(args);
        const ProgramRun run = RunVexlings(args);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}

// The coins of the record in `dataDir`, as `save show` prints them.
long Money(const std::string& dataDir) {
    const ProgramRun run = RunVexlings("--data-dir '" + dataDir + "' save show");
    // The key, its colon and the space take 9 characters, so the number starts at at + 9.
    // std::stol stops at a decimal point, so 123456.75 would read as 123456; -1 means that no such
    // field was printed.
    const std::size_t at = run.output.find("\"money\": ");
    return at == std::string::npos ? -1 : std::stol(run.output.substr(at + 9));
}

TEST(NowOptionTest, OfflineMoneyFollowsTheDeviceClockSetFromOutside) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("vexlings-now-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const std::string played = (base / "played").string();
    ASSERT_EQ(
        RunVexlings("--data-dir '" + played + "' --now 2026-12-24T12:00:00Z play --progress 0").exitCode, 0);
    fs::copy(played, (base / "soon").string(), fs::copy_options::recursive);

    // Three hours later the menu pays for the absence at once.
    const long before = Money(played);
    const ProgramRun later = RunVexlings("--data-dir '" + played + "' --now 2026-12-24T15:00:00Z ui wait 1");
    EXPECT_EQ(later.exitCode, 0) << later.output;
    const std::size_t line = later.output.find("Offline money: ");
    // This has to stop the test: with npos the offset below would wrap around and read from the
    // wrong place.
    ASSERT_NE(line, std::string::npos) << later.output;
    // The label is 15 characters long, so the amount starts right behind it.
    const long paid = std::stol(later.output.substr(line + 15));
    EXPECT_GT(paid, 0);
    EXPECT_EQ(Money(played), before + paid);

    // Ten minutes later there is nothing to pay.
    const std::string soon = (base / "soon").string();
    const long soonBefore = Money(soon);
    const ProgramRun early = RunVexlings("--data-dir '" + soon + "' --now 2026-12-24T12:10:00Z ui wait 1");
    EXPECT_EQ(early.output.find("Offline money: "), std::string::npos) << early.output;
    EXPECT_EQ(Money(soon), soonBefore);
    fs::remove_all(base);
}

}  // namespace
