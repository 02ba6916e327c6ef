// The trusted clock: NIST's daytime line read digit by digit, the daytime client against real servers
// on loopback (good, damaged, silent, slow, flooding, refused), the bound on one refresh, and the
// component's clock: device time, an unknown clock that stays unknown, resume and the first-enter date.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SystemClock.h"
#include "engine/World.h"
#include "tests/support/FreshPlayer.h"
#include "tests/support/LoopbackDaytimeServer.h"

namespace {

using engine::LogCapture;
using Server = LoopbackDaytimeServer;

DateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return DateTime::FromParts(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

// Day 61398 lies after 51544, so the year digits 26 are read as 2000 + 26.
const std::string kGoodLine = Server::NistLine(61398, 2026, 12, 24, 19, 50, 7);

TEST(NistReplyTest, ReadsTheFixedPositionsAsUtc) {
    EXPECT_EQ(TimeManager::ParseNistReply(kGoodLine), Utc(2026, 12, 24, 19, 50, 7));
    // Exactly 48 characters is enough: the tag ends at 46.
    EXPECT_EQ(TimeManager::ParseNistReply(kGoodLine.substr(0, 48)), Utc(2026, 12, 24, 19, 50, 7));
}

// Both lines carry the year digits 00, so the different years can come only from the day number:
// 1999 + 0 for the first and 2000 + 0 for the second.
TEST(NistReplyTest, TheCenturyTurnsAfterDay51544) {
    // Day 51544 adds 1999 to the year digits, day 51545 adds 2000.
    EXPECT_EQ(TimeManager::ParseNistReply(Server::NistLine(51544, 2000, 1, 1, 0, 0, 0)),
              Utc(1999, 1, 1, 0, 0, 0));
    EXPECT_EQ(TimeManager::ParseNistReply(Server::NistLine(51545, 2000, 1, 2, 0, 0, 0)),
              Utc(2000, 1, 2, 0, 0, 0));
}

TEST(NistReplyTest, RefusesWhatIsNotARealDateInNistsFormat) {
    // Overwrites as many characters as it inserts, so the rest of the line keeps its place.
    // Offsets count from the newline at 0: day number 1-5, year 7-8, month 10-11, day 13-14, hour
    // 16-17, minute 19-20, second 22-23, tag from 38.
    auto with = [](std::size_t at, std::string_view text) {
        std::string line = kGoodLine;
        line.replace(at, text.size(), text);
        return line;
    };
    // Apart from the first two rows, each reply is long enough and has one thing wrong, so it
    // reaches the check it is meant for. The byte \xb9 is the digit 9 with its top bit set; a
    // reader that dropped that bit would accept it.
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"47 characters", kGoodLine.substr(0, 47)},
        {"nothing", ""},
        {"another tag", with(38, "UTC(USNO)")},
        {"the tag one place late", " " + kGoodLine.substr(0, 50)},
        {"a letter in the day number", with(3, "x")},
        {"a sign in the year", with(7, "-1")},
        {"a space in the month", with(10, " 1")},
        {"month 13", with(10, "13")},
        {"month 0", with(10, "00")},
        {"30 February", Server::NistLine(61100, 2026, 2, 30, 0, 0, 0)},
        {"29 February of a common year", Server::NistLine(61100, 2027, 2, 29, 0, 0, 0)},
        {"day 0", with(13, "00")},
        {"hour 24", with(16, "24")},
        {"minute 60", with(19, "60")},
        {"second 60", with(22, "60")},
        {"a high byte in the seconds", with(23, "\xb9")},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeManager::ParseNistReply(c.reply), std::nullopt) << c.what;
    // The leap day of 2028 passes, so the 2027 row is refused for its year and not for the day 29.
    // Day number 61100 falls in 2026, which shows that it picks the century and is not compared
    // with the date.
    EXPECT_EQ(TimeManager::ParseNistReply(Server::NistLine(61100, 2028, 2, 29, 0, 0, 0)),
              Utc(2028, 2, 29, 0, 0, 0));
}

TEST(IsoMomentTest, ReadsUtcMomentsAndRefusesTheRest) {
    EXPECT_EQ(DateTime::FromIso8601("2026-12-24T19:50:07Z"), Utc(2026, 12, 24, 19, 50, 7));
    EXPECT_EQ(DateTime::FromIso8601("2028-02-29 00:00:00"), Utc(2028, 2, 29, 0, 0, 0));
    // A tick is 100 nanoseconds, so half a second is 5,000,000 of them.
    EXPECT_EQ(DateTime::FromIso8601("2026-12-24T19:50:07.5Z")->ticks,
              Utc(2026, 12, 24, 19, 50, 7).ticks + 5'000'000);
    // A moment with an offset such as +02:00 is refused, not converted. A decimal point needs at
    // least one digit after it, and a date without a time is not enough.
    for (const char* bad :
         {"", "2026-12-24", "2026-13-01T00:00:00Z", "2027-02-29T00:00:00Z", "2026-12-24T24:00:00Z",
          "2026-12-24T19:50:07+02:00", "2026-12-24T19:50:07.Z", "0000-01-01T00:00:00Z"})
        EXPECT_EQ(DateTime::FromIso8601(bad), std::nullopt) << bad;
    EXPECT_EQ(Utc(2026, 12, 24, 19, 50, 7).ToIso8601(), "2026-12-24T19:50:07Z");
}

TEST(DaytimeServerListTest, ReadsHostsAndPortsAndNamesBadLines) {
    LogCapture log;
    const auto servers = TimeManager::ParseServerList(
        "# comment\n\ntime.example.org\n 10.0.0.1:1313 \r\nbad:port\n[::1]:99\n:13\n", "network/Test.txt");
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].ToString(), "time.example.org:13");
    EXPECT_EQ(servers[1].ToString(), "10.0.0.1:1313");
    EXPECT_EQ(servers[2].ToString(), "[::1]:99");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "network/Test.txt:5"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "network/Test.txt:7"));
}

TEST(DaytimeServerListTest, TheShippedListHasEighteenServers) {
    LogCapture log;
    EXPECT_EQ(TimeManager::LoadServerList(TimeManager::kDefaultServerList).size(), 18u);
    // A line that could not be read would be logged as an error, so an empty log means the count
    // is not hiding a dropped entry.
    EXPECT_TRUE(log.lines().empty());
}

// --- the daytime client against loopback servers -----------------------------------------------------

double SecondsSince(std::chrono::steady_clock::time_point start) {
    // The steady clock does not jump when the system time is changed, so the limits below measure
    // real waiting.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(DaytimeClientTest, EveryBadServerIsPassedOverForTheNextOne) {
    Server good(Server::Reply, kGoodLine);
    // At a byte a second, kGoodLine would take over 48 seconds to arrive, and each byte would
    // restart a limit counted per read. That row passes only if the limit covers the whole reply.
    // The flood row needs a limit on size, since its data does not pause.
    const struct {
        const char* what;
        Server::Behaviour behaviour;
        std::string reply;
        const char* logged;
    } cases[] = {
        {"short reply", Server::Reply, kGoodLine.substr(0, 40), "reply not in NIST's format"},
        {"wrong tag", Server::Reply, "\n61398 26-12-24 19:50:07 00 0 0  50.0 UTC(USNO) *\n",
         "reply not in NIST's format"},
        {"silent", Server::Silent, "", "reply timed out"},
        {"a byte a second", Server::Trickle, kGoodLine, "reply timed out"},
        {"megabytes", Server::Flood, "", "reply too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server bad(c.behaviour, c.reply);
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        // The bad server stands first, so an answer proves that its failure was noticed and the
        // next server asked.
        const std::vector servers = {bad.endpoint(), good.endpoint()};
        const auto got =
            TimeManager::AskServers(servers, engine::DefaultTcpClient(), TimeManager::kRefreshBudgetSeconds);
        const double seconds = SecondsSince(start);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->utc, Utc(2026, 12, 24, 19, 50, 7));
        EXPECT_EQ(got->server.port, good.port());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 "127.0.0.1:" + std::to_string(bad.port()) + ": " + c.logged));
        // The bad server costs at most its reply limit.
        EXPECT_LT(seconds, TimeManager::kServerLimits.replySeconds + 1.0);
    }
}

TEST(DaytimeClientTest, ARefusedPortFailsAtOnce) {
    LogCapture log;
    const std::vector<engine::TcpEndpoint> servers = {{"127.0.0.1", Server::RefusedPort()}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        TimeManager::AskServers(servers, engine::DefaultTcpClient(), TimeManager::kRefreshBudgetSeconds));
    // A refusal is known at once, so it must not use up any of the waiting time meant for servers
    // that are silent.
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_TRUE(log.Contains("connection refused"));
}

TEST(DaytimeClientTest, OneRefreshNeverOutlastsItsBudget) {
    Server silent(Server::Silent);
    Server good(Server::Reply, kGoodLine);
    // Three silent servers take 4.5 s of reply time; the budget stops the refresh before the good one.
    const std::vector servers = {silent.endpoint(), silent.endpoint(), silent.endpoint(), good.endpoint()};
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        TimeManager::AskServers(servers, engine::DefaultTcpClient(), TimeManager::kRefreshBudgetSeconds));
    const double seconds = SecondsSince(start);
    // The lower bound shows that the refresh kept trying until its budget ran out, and the upper
    // one that the third server's wait was cut short. The margins allow for timer and scheduling
    // delays.
    EXPECT_GE(seconds, TimeManager::kRefreshBudgetSeconds - 0.1);
    EXPECT_LT(seconds, TimeManager::kRefreshBudgetSeconds + 0.5);
    EXPECT_EQ(good.connections(), 0);
    // The one not asked is the good server, so all three silent ones were tried.
    EXPECT_TRUE(log.Contains("no time left for the 1 not asked"));
}

TEST(DaytimeClientTest, HostsThatAreNotNamesNeverReachTheResolver) {
    LogCapture log;
    const std::vector<engine::TcpEndpoint> servers = {{"bad host;rm", 13}, {"-", 13}};
    EXPECT_FALSE(TimeManager::AskServers(servers, engine::DefaultTcpClient(), 1.0));
    // The logged reason is what tells a host refused for its form from one that was looked up and
    // not found.
    EXPECT_TRUE(log.Contains("bad host;rm:13: not a host name or address"));
}

TEST(DaytimeClientTest, LocalhostIsLookedUpByName) {
    Server good(Server::Reply, kGoodLine);
    const std::vector<engine::TcpEndpoint> servers = {{"localhost", good.port()}};
    EXPECT_TRUE(
        TimeManager::AskServers(servers, engine::DefaultTcpClient(), TimeManager::kRefreshBudgetSeconds));
}

// --- the component ---------------------------------------------------------------------------------

class TimeManagerTest : public ::testing::Test {
protected:
    // The fixed seed makes each run start from the same world.
    TimeManagerTest() { world.emplace(engine::WorldOptions{.seed = 3}); }
    ~TimeManagerTest() override { world.reset(); }

    // The clock component, with `servers` when given (the setting on), started by one frame.
    TimeManager& MakeClock(std::optional<std::vector<engine::TcpEndpoint>> servers = std::nullopt) {
        engine::GameObject& object = engine::GameObject::Create("TimeManager");
        TimeManager& clock = object.AddComponent<TimeManager>();
        if (servers) {
            StaticConstants::NeedInternetConnection = true;
            // The servers have to be set before the frame below, because callers expect the time
            // from them as soon as this method returns.
            clock.SetServers(*servers);
        }
        Seconds(1.0 / 60.0);
        return clock;
    }
    void Seconds(double seconds) {
        // The small margin stops rounding in t from adding a frame. For 1/60 the loop runs at t =
        // 0 and then stops, which is one frame; 1/30 gives two and 3 gives 180.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) world->Step(1.0 / 60.0);
    }

    FreshPlayer player{"vexlings_clock"};
    // Declared after player and emptied in the destructor, so the world and its objects are gone
    // before the player they use.
    std::optional<engine::World> world;
};

TEST_F(TimeManagerTest, WithTheSettingOffTheDeviceClockServesAndRunsOn) {
    const DateTime start = Utc(2026, 6, 1, 12, 0, 0);
    // The device clock is set before the component exists, since its first refresh reads it.
    engine::SystemClock::StartAt(start.ToUnixNanoseconds());
    MakeClock();
    EXPECT_TRUE(TimeManager::gotDateTime);
    EXPECT_EQ(TimeManager::currentTime.Kind(), DateTimeKind::Local);
    EXPECT_LT((TimeManager::currentTime.ToUniversalTime() - start).TotalSeconds(), 1.0);
    // One second a second of real time between refreshes.
    const DateTime before = TimeManager::currentTime;
    Seconds(3);
    const double added = (TimeManager::currentTime - before).TotalSeconds();
    // The range from 2 to 3 leaves room for up to one second that is not yet counted when the 180
    // frames end.
    EXPECT_GE(added, 2.0);
    EXPECT_LE(added, 3.0);
}

TEST_F(TimeManagerTest, AServerTimeBecomesLocalTime) {
    Server good(Server::Reply, kGoodLine);
    MakeClock(std::vector{good.endpoint()});
    EXPECT_TRUE(TimeManager::gotDateTime);
    // The comparison is exact: the starting frame takes over the server's second and adds nothing
    // to it.
    EXPECT_EQ(TimeManager::currentTime, Utc(2026, 12, 24, 19, 50, 7).ToLocalTime());
}

TEST_F(TimeManagerTest, AnUnknownClockStaysAtTheMinimumDate) {
    LogCapture log;
    MakeClock(std::vector<engine::TcpEndpoint>{{"127.0.0.1", Server::RefusedPort()}});
    // Five seconds is long enough for a running clock to move. While the time is unknown nothing
    // may be added, or the minimum date would no longer mark it as unknown.
    Seconds(5);
    EXPECT_FALSE(TimeManager::gotDateTime);
    EXPECT_TRUE(TimeManager::currentTime.IsMinValue());
}

TEST_F(TimeManagerTest, ReturningFromTheBackgroundRefreshesOnce) {
    engine::SystemClock::StartAt(Utc(2026, 6, 1, 12, 0, 0).ToUnixNanoseconds());
    TimeManager& clock = MakeClock();
    engine::Application::NotifyPause(true);
    const DateTime later = Utc(2026, 6, 1, 20, 0, 0);
    // The device clock moves on by eight hours between pause and return, so the return has a new
    // time to pick up.
    engine::SystemClock::StartAt(later.ToUnixNanoseconds());
    engine::Application::NotifyPause(false);
    EXPECT_LT((TimeManager::currentTime.ToUniversalTime() - later).TotalSeconds(), 1.0);
    // Whoever asks again for the same return gets the same refresh.
    engine::SystemClock::StartAt(Utc(2026, 6, 2, 0, 0, 0).ToUnixNanoseconds());
    clock.RefreshOnResume();
    // The device clock now stands at midnight, four hours past the time taken on return. A second
    // refresh would make the difference about 14,400 seconds and fail the check.
    EXPECT_LT((TimeManager::currentTime.ToUniversalTime() - later).TotalSeconds(), 1.0);
}

TEST_F(TimeManagerTest, TheFirstEnterDateWaitsForTheClockAndIsWrittenOnce) {
    Server good(Server::Reply, kGoodLine);
    // The refused port leaves the clock unknown at the start, which is the state the first half of
    // the test needs.
    TimeManager& clock = MakeClock(std::vector<engine::TcpEndpoint>{{"127.0.0.1", Server::RefusedPort()}});
    LogCapture log;
    // The minimum date stands for no date yet. Without this reset, a date already in the shared
    // record would be kept and the wait would not be tested.
    DataLoader::playerData.firstEnterDate = DateTime::MinValue();
    TimeManager::SetFirstEnterDate(DataLoader::playerData);
    Seconds(1);
    EXPECT_TRUE(DataLoader::playerData.firstEnterDate.IsMinValue());

    clock.SetServers({good.endpoint()});
    // SetServers() is followed by an explicit refresh, so the test need not wait for the clock's
    // next attempt. The two frames after it let the pending date be written.
    clock.UpdateTime();
    Seconds(1.0 / 30.0);
    const DateTime first = Utc(2026, 12, 24, 19, 50, 7).ToLocalTime();
    const DateTime written = DataLoader::playerData.firstEnterDate;
    EXPECT_GE(written, first);
    // One second of slack, because the clock may have moved on between the refresh and the writing
    // of the date.
    EXPECT_LE(written, first.AddSeconds(1));
    EXPECT_TRUE(log.Contains("First enter date: " + written.ToString()));

    // A record that has a date keeps it.
    TimeManager::currentTime = first.AddDays(3);
    // The clock now reads three days later, so a second write would show up as a different date.
    TimeManager::SetFirstEnterDate(DataLoader::playerData);
    EXPECT_EQ(DataLoader::playerData.firstEnterDate, written);
}

}  // namespace
