// What the runner reports: the frame-cost figures, and a match's kills by kind, points, coins and
// experience as the tracker sees them in a game.
#include <gtest/gtest.h>

#include "battle/AbilityButton.h"
#include "battle/UIStreak.h"
#include "battle/ZombieHuman.h"
#include "flow/MatchReport.h"
#include "flow/MatchRunner.h"
#include "tests/flow/FlowFixture.h"

namespace {

TEST(FrameStats, PercentilesMeanAndMergingToTheMicrosecond) {
    FrameStats stats;
    // The costs run from 1 to 100 microseconds, so the nth cheapest frame costs n and each
    // expected percentile can be read off directly.
    for (int us = 1; us <= 100; ++us) stats.Record(us, 1.0 / 60.0);
    struct Case {
        double p, expected;
    };
    // A percentile lies half a microsecond above the frame's whole cost, so the 50th of 100 frames
    // gives 50.5. The 100th gives exactly 100, because the largest recorded cost bounds the
    // result.
    for (const Case c : {Case{0, 1.5}, Case{50, 50.5}, Case{99, 99.5}, Case{100, 100}}) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(stats.percentileMicros(c.p), c.expected, 1e-9);
    }
    EXPECT_DOUBLE_EQ(stats.meanMicros(), 50.5);
    // 100 frames of 1/60 s make about 1.67 game seconds, and the costs add up to 5050
    // microseconds, so the ratio is about 330.
    EXPECT_NEAR(stats.gameSecondsPerCpuSecond(), (100 / 60.0) / 5050e-6, 1e-6);

    // A frame far beyond the buckets still counts with its own cost; merging keeps every frame.
    FrameStats slow;
    slow.Record(50000, 1.0 / 60.0);
    stats.Add(slow);
    EXPECT_EQ(stats.frames(), 101);
    EXPECT_DOUBLE_EQ(stats.percentileMicros(100), 50000);
    EXPECT_DOUBLE_EQ(stats.maxMicros(), 50000);
    // 99% of 101 is 99.99, which rounds up to the 100th frame; the maximum is now 50000, so its
    // half microsecond stays.
    EXPECT_NEAR(stats.percentileMicros(99), 100.5, 1e-9) << "the 100th of 101 frames";
    EXPECT_DOUBLE_EQ(FrameStats{}.percentileMicros(99), 0);

    // Frames over 2 ms are hitches; CPU time booked by stretches replaces the frames' own sum.
    EXPECT_EQ(stats.hitches(), 1);
    const FrameCost cost = stats.Cost();
    EXPECT_DOUBLE_EQ(cost.max, 50);
    EXPECT_EQ(cost.over_2ms, 1);
    // The sum is 5050 + 50000 = 55050 microseconds, or 0.54505 ms a frame; the cost keeps that
    // precision and only the JSON rounds it to 0.545.
    EXPECT_NEAR(cost.mean, 55050 / 101.0 / 1000.0, 1e-9);
    const nlohmann::json json = cost.ToJson();
    EXPECT_EQ(json["max"], 50.0);
    EXPECT_EQ(json["over_2ms"], 1);
    EXPECT_EQ(json["mean"], 0.545) << "to the microsecond";
    stats.RecordCpu(0.5);
    EXPECT_DOUBLE_EQ(stats.cpuSeconds(), 0.5);
    EXPECT_NE(stats.Describe().find("worst 50.000 ms, 1 over 2 ms"), std::string::npos) << stats.Describe();
}

class MatchTrackerTest : public FlowFixture {};

TEST_F(MatchTrackerTest, CountsKillsByKindAndSumsUpTheMatch) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    ZombieHuman& a = Zombie(2, 10);
    ZombieHuman& b = Zombie(2, 10);
    ZombieHuman& cop = Zombie(5, 10);
    cop.zombieType = ZombieType::COP;
    Zombie(1, 10);  // still alive at the end
    Frames(1);

    MatchTracker tracker;
    tracker.Begin(3, game);
    EXPECT_EQ(tracker.zombiesAlive(), 4);
    a.TakeDamage(100);
    cop.TakeDamage(100);
    Frames(1);
    tracker.Observe(game);
    // This one falls after the first look, so kills from two Observe calls must add up without
    // counting the first two again.
    b.TakeDamage(100);
    // Emitting the signal only announces the booster and kills nobody, so one zombie is still
    // alive below.
    AbilityButton::fired.Emit(BoosterType::KillAll);
    AbilityButton::fired.Emit(BoosterType::KillAll);
    UIStreak::announced.Emit("Brutal");
    Frames(30);
    tracker.Observe(game);
    EXPECT_EQ(tracker.zombiesAlive(), 1);

    const MatchSummary summary = tracker.Finish(game, MatchSummary::kSquadFell);
    EXPECT_EQ(summary.number, 3);
    EXPECT_EQ(summary.kills, (std::map<std::string, int>{{"COP", 1}, {"NORMAL", 2}}));
    EXPECT_EQ(summary.totalKills(), 3);
    // The first arguments of the three killed zombies add up to the points: 2 + 2 + 5 = 9.
    EXPECT_DOUBLE_EQ(summary.points, 9);
    EXPECT_DOUBLE_EQ(summary.coins, 9) << "a coin per point at multiplier 1";
    // Only the 1 + 30 frames stepped after Begin count, not the one before it.
    EXPECT_NEAR(summary.duration_s, 31 / 60.0, 0.02);

    const nlohmann::json entry = summary.ToJson();
    EXPECT_EQ(entry["kills"]["NORMAL"], 2);
    EXPECT_EQ(entry["ended"], "squad fell");
    EXPECT_EQ(entry["boosters_used"], (nlohmann::json{{"KillAll", 2}}));
    EXPECT_EQ(entry["streaks"], 1);
    EXPECT_EQ(entry["pickups"], (nlohmann::json{{"coins", 0}, {"money_box", 0}}));
    const std::string text = summary.Describe();
    EXPECT_NE(text.find("kills 3: COP 1, NORMAL 2"), std::string::npos) << text;
}

TEST_F(MatchTrackerTest, GuardsAsleepAreNoKillsAndLateZombiesCount) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    ZombieHuman& sleeper = Zombie(1, 10);
    ZombieHuman& woken = Zombie(1, 10);
    sleeper.isActive = woken.isActive = false;
    Frames(1);

    MatchTracker tracker;
    tracker.Begin(1, game);
    // Created after Begin, so the tracker can learn of it only from a later Observe.
    ZombieHuman& late = Zombie(2, 10);
    woken.isActive = true;
    Frames(1);
    tracker.Observe(game);
    EXPECT_EQ(tracker.zombiesAlive(), 3);

    // The sleeper is cleared away in the same look in which the others die.
    std::erase(game.zombies, engine::Ref<ZombieHuman>(sleeper));
    late.TakeDamage(100);
    woken.TakeDamage(100);
    Frames(30);
    tracker.Observe(game);
    EXPECT_EQ(tracker.zombiesAlive(), 0);
    // Three zombies left the count, but the sleeper was never active and took no damage, so only
    // two are kills.
    EXPECT_EQ(tracker.killsSoFar(), 2);
    EXPECT_EQ(tracker.Finish(game, MatchSummary::kSquadFell).kills,
              (std::map<std::string, int>{{"NORMAL", 2}}));
}

}  // namespace
