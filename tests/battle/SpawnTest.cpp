// Entry points: the spawn process's budget and cap, its end on a mode change, the zombies' offsets,
// registration, and the zombie table's draw with its removal rule and mode gates.
#include <algorithm>
#include <array>

#include "arena/ArenaWavesManager.h"
#include "battle/WeightedDraw.h"
#include "engine/Random.h"
#include "tests/battle/WavesFixture.h"

namespace {

using engine::Vector3;
using SpawnTest = WavesFixture;

TEST(WeightedDrawTest, TakesTheFirstIndexWhoseRunningTotalExceedsTheDraw) {
    // The fixed seed makes the hit counts below repeat from run to run.
    engine::Random::InitState(3);
    // An empty list yields index 0 too, so a caller has to rule out an empty list before it
    // indexes with the result.
    EXPECT_EQ(WeightedDraw({}), 0);
    const std::array<int, 3> zeros{0, 0, 0};
    EXPECT_EQ(WeightedDraw(zeros), 0) << "all weights 0 run off the end";

    // The running totals are 0, 3, 3, 4: a draw below 3 stops at index 1, a larger one at index 3.
    // A weight of 0 does not raise the total, so its index cannot be the first to exceed the draw.
    const std::array<int, 4> weights{0, 3, 0, 1};
    std::array<int, 4> hits{};
    for (int i = 0; i < 4000; ++i) ++hits[static_cast<std::size_t>(WeightedDraw(weights))];
    EXPECT_EQ(hits[0], 0);
    EXPECT_EQ(hits[2], 0);
    EXPECT_NEAR(hits[1], 3000, 150);
    EXPECT_NEAR(hits[3], 1000, 150);
}

TEST_F(SpawnTest, BudgetIsSpentZombieByZombieAndNeverExceeded) {
    MakeWaves([&](WavesManager& w) { w.zombies = {Rank({Entry({zombie10}), Entry({zombie25})}, {1, 1})}; });
    ZombiesSpawn& point = Point({30, 0, 0});
    Frames(1);

    struct Case {
        float budget;
        int minZombies, maxZombies;
    };
    // The cheapest zombie costs 10: a smaller budget spawns nothing.
    const Case cases[] = {{0, 0, 0}, {9.99f, 0, 0}, {10, 1, 1}, {24, 2, 2}, {30, 1, 3}, {60, 3, 6}};
    // The bounds follow from costs of 10 and 25. Out of 24 only tens fit, so two of them. Out of
    // 30 a 25 leaves 5 and ends it at one, while tens make three. Out of 60 the fewest is 25 + 25
    // + 10, the most six tens.
    for (const Case& c : cases) {
        point.Spawn(c.budget, false);
        Seconds(1.5);
        const auto made = static_cast<int>(Live().size());
        EXPECT_GE(made, c.minZombies) << "budget " << c.budget;
        EXPECT_LE(made, c.maxZombies) << "budget " << c.budget;
        EXPECT_LE(LivePower(), c.budget) << "budget " << c.budget;
        // Live() and LivePower() count whatever is alive, so the zombies of one budget must be
        // gone before the next is spent.
        ClearZombies();
        Frames(1);
    }
}

TEST_F(SpawnTest, ReleasesOneZombieEverySpawnSmooth) {
    MakeWaves([](WavesManager& w) { w.spawnSmooth = 0.5f; });
    ZombiesSpawn& point = Point({30, 0, 0});
    Frames(1);

    point.Spawn(30, false);
    Frames(1);
    EXPECT_EQ(Live().size(), 1u) << "the first zombie comes at once";
    // Releases are due at 0, 0.5 and 1 s; the checks just before and just after half a second pin
    // down the second one.
    Seconds(0.45);
    EXPECT_EQ(Live().size(), 1u);
    Seconds(0.1);
    EXPECT_EQ(Live().size(), 2u);
    Seconds(2);
    EXPECT_EQ(Live().size(), 3u) << "30 buys three zombies of 10";
}

TEST_F(SpawnTest, CapBlocksTheDirectorsSpawnButNotInactiveZombies) {
    MakeWaves([](WavesManager& w) { w.maxCountZombies = 3; });
    ZombiesSpawn& point = Point({30, 0, 0}, /*worldNumber=*/0);
    // Three bystanders fill the cap of 3, so an active spawn finds no free place from the start.
    for (int i = 0; i < 3; ++i) Bystander();
    Frames(1);
    ASSERT_EQ(Live().size(), 3u);

    waves->SpawnTutorialWave(50, 1);  // the director's budget, spent through Spawn()
    point.Spawn(50, false);           // active zombies stop at the cap: no room
    Seconds(1);
    EXPECT_EQ(Live().size(), 3u);

    // A budget of 50 buys five zombies of 10, which come on top of the three bystanders.
    point.Spawn(50, true);
    Seconds(1);
    const std::vector<ZombieHuman*> live = Live();
    ASSERT_EQ(live.size(), 8u) << "inactive zombies ignore the cap";
    EXPECT_EQ(std::count_if(live.begin(), live.end(), [](ZombieHuman* z) { return !z->isActive; }), 5);
    EXPECT_TRUE(point.spawnInactiveZombies);
}

TEST_F(SpawnTest, RoomUnderTheCapIsCountedOnceAtTheStart) {
    MakeWaves([](WavesManager& w) { w.maxCountZombies = 5; });
    ZombiesSpawn& point = Point({30, 0, 0}, /*worldNumber=*/0);
    for (int i = 0; i < 3; ++i) Bystander();
    Frames(1);

    // Both budgets would buy ten zombies, so it is the room that limits them: 5 - 3 = 2 places for
    // each process, 3 + 2 + 2 = 7 in all. The cap can therefore be passed when processes overlap.
    waves->SpawnTutorialWave(100, 1);
    point.Spawn(100, false);  // a second process sees the same 3 live zombies
    Seconds(2);
    EXPECT_EQ(Live().size(), 7u) << "each process fills the 2 places free when it started";
    EXPECT_FALSE(point.spawnInactiveZombies) << "Spawn() clears the inactive flag";
}

TEST_F(SpawnTest, ModeChangeStopsRunningProcesses) {
    MakeWaves();
    game->currentGameMode = GameModes::GamePlay;
    ZombiesSpawn& a = Point({30, 0, 0});
    ZombiesSpawn& b = Point({-30, 0, 0});
    Frames(1);

    // One process spawns active zombies and the other inactive ones, so the stop is checked for
    // both kinds.
    a.Spawn(100, false);
    b.Spawn(100, true);
    Seconds(0.15);
    ASSERT_EQ(Live().size(), 4u);
    game->currentGameMode = GameModes::Idle;  // the match ended
    // Each process released two zombies within 0.15 s, so the eight left to each would have come
    // well inside these two seconds.
    Seconds(2);
    EXPECT_EQ(Live().size(), 4u);
}

TEST_F(SpawnTest, OffsetsRunFromMinusOneToTwo) {
    MakeWaves([](WavesManager& w) { w.spawnSmooth = 0.02f; });
    const Vector3 at{40, 0, -10};
    ZombiesSpawn& point = Point(at);
    Frames(1);

    // Inactive zombies are used because the cap does not hold them back: 3000 / 10 = 300. At 0.02
    // s apiece the releases take at least 6 s, and the wait leaves room for delays that stretch to
    // whole frames.
    point.Spawn(3000, true);
    Seconds(12);
    const std::vector<ZombieHuman*> live = Live();
    ASSERT_EQ(live.size(), 300u);
    float lo = 10, hi = -10, sum = 0;
    for (ZombieHuman* z : live) {
        const Vector3 d = z->transform().position() - at;
        EXPECT_EQ(d.y, 0);
        for (float c : {d.x, d.z}) {
            EXPECT_GE(c, -1.0f);
            EXPECT_LE(c, 2.0f);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
            sum += c;
        }
    }
    // Staying inside the limits would also hold for a narrower spread, so the extremes must come
    // close to both ends. The mean belongs at the middle, (-1 + 2) / 2 = 0.5, not at the point
    // itself.
    EXPECT_LT(lo, -0.9f);
    EXPECT_GT(hi, 1.9f);
    EXPECT_NEAR(sum / (2 * live.size()), 0.5f, 0.1f) << "the spread is off-centre";
}

TEST_F(SpawnTest, SpawningLeavesTheDirectorsTableWholeAndIdlePointsUnregistered) {
    MakeWaves([&](WavesManager& w) { w.zombies = {Rank({Entry({zombie10}), Entry({zombie25})}, {1, 1})}; });
    ZombiesSpawn& point = Point({30, 0, 0});
    Point({0, 0, 30}, 1, 1, /*isIdle=*/true);
    Frames(1);
    ASSERT_EQ(waves->zombiesSpawns.size(), 1u);
    EXPECT_EQ(waves->zombiesSpawns[0].get(), &point);

    // After one zombie of 10 only 5 is left, which suits neither entry, so the process's own copy
    // runs empty. Were it drawing from the director's table, the later waves would find that rank
    // empty.
    point.Spawn(15, false);  // every draw of the 25 rejects an entry of the process's copy
    Seconds(1);
    EXPECT_EQ(waves->zombies[0].zombies.size(), 2u);
    EXPECT_EQ(waves->zombies[0].chances.size(), 2u);
}

TEST_F(SpawnTest, RejectedDrawRemovesItsWholeVariantEntry) {
    MakeWaves();
    // One entry holding a fitting and a too expensive variant: the first time the expensive one is
    // drawn the entry goes, although its other variant would have fitted.
    ZombieRank rank = Rank({Entry({zombie10, zombie25})}, {1});
    int fitted = 0;
    ZombieHuman* drawn = nullptr;
    // The limit of 100 ends the loop even if the entry were never removed; the check after it
    // tells the two endings apart.
    while ((drawn = rank.GetZombie(20)) != nullptr && fitted < 100) {
        EXPECT_EQ(drawn, zombie10);
        ++fitted;
    }
    EXPECT_LT(fitted, 100);
    // Entries and weights are matched by index, so both lists must shrink together.
    EXPECT_TRUE(rank.zombies.empty());
    EXPECT_TRUE(rank.chances.empty());
    EXPECT_EQ(rank.GetZombie(100), nullptr) << "an empty rank gives nothing";

    // With a second entry the draw goes on there in the same call.
    for (int i = 0; i < 20; ++i) {
        // GetZombie() changes the rank it is called on, so each round needs a fresh one. Drawing
        // the 25 first leaves one entry, drawing the 10 first leaves two.
        ZombieRank two = Rank({Entry({zombie25}), Entry({zombie10})}, {1, 1});
        EXPECT_EQ(two.GetZombie(20), zombie10);
        EXPECT_GE(two.zombies.size(), 1u);
    }
}

TEST_F(SpawnTest, ModeAndWaveGateTheEntries) {
    MakeWaves();
    ArenaWavesManager& arena = engine::GameObject::Create("Arena").AddComponent<ArenaWavesManager>();
    struct Case {
        GameModes mode;
        bool wavesActive;
        int currentWave;
        int arenaLimit;
        int minWave;
        bool readyInIdle;
        bool allowed;
    };
    const Case cases[] = {
        {GameModes::Idle, false, -1, 0, 0, false, false},
        {GameModes::Idle, false, -1, 0, 9, true, true},  // no wave gate in the background fight
        {GameModes::GamePlay, true, 2, 0, 3, true, false},
        {GameModes::GamePlay, true, 3, 0, 3, false, true},
        {GameModes::GamePlay, false, 0, 0, 3, true, true},  // the tutorial wave runs without play waves
        {GameModes::Arena, false, -1, 4, 5, true, false},
        {GameModes::Arena, false, -1, 5, 5, false, true},
        {GameModes::DailyBoss, false, 0, 0, 9, false, true},
    };
    // In Idle readyInIdle decides alone, and in the other rows it is without effect. GamePlay
    // compares minWave with currentWave only while waves are active (2 fails against 3, 3 passes),
    // Arena compares it with its own limit, and DailyBoss lets an entry through at wave 0 with
    // minWave 9.
    for (const Case& c : cases) {
        game->currentGameMode = c.mode;
        WavesManager::inGameWavesActive = c.wavesActive;
        waves->currentWave = c.currentWave;
        arena.zombiesLimiterWaveNumber = c.arenaLimit;
        ZombieRank rank = Rank({Entry({zombie10}, c.minWave, c.readyInIdle)}, {1});
        // A budget of 100 covers the cost of 10, so a null result can only come from the gates.
        EXPECT_EQ(rank.GetZombie(100) != nullptr, c.allowed)
            << "mode " << static_cast<int>(c.mode) << " wave " << c.currentWave << " minWave " << c.minWave;
    }
}

TEST_F(SpawnTest, DamagedTableIsNamedAndSpawnsFromWhatIsLeft) {
    MakeWaves([&](WavesManager& w) {
        ZombieVariants missing;  // a template the content could not resolve
        missing.variants.emplace_back();
        w.zombies = {Rank({missing, Entry({zombie10})}, {5}),  // one weight for two entries
                     Rank({Entry({zombie25})}, {1, 7, 9})};    // three weights for one entry
        w.chances = {1};                                       // one weight for two ranks
    });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "1 rank weights for 2 ranks"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "rank 0 entry 0 lacks a zombie template"));
    // Each weight list is brought to the length of the list it weighs: short ones are filled up,
    // long ones cut.
    EXPECT_EQ(waves->chances.size(), 2u);
    EXPECT_EQ(waves->zombies[0].chances.size(), 2u);
    EXPECT_EQ(waves->zombies[1].chances.size(), 1u);

    ZombiesSpawn& point = Point({30, 0, 0});
    Frames(1);
    // Three zombies for 30 show two things: the entry without a template used up no budget, and
    // the 25 of the second rank was not drawn, as that would have left only 5.
    point.Spawn(30, false);
    Seconds(1);
    EXPECT_EQ(Live().size(), 3u) << "the weightless second rank is never drawn; the live entry serves";
}

}  // namespace
