// The wave director: budgets per wave, the choice of entry point, the boss schedule with its
// thresholds, skips and delays, the daily boss, the background waves, the tutorial wave and stopping.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "battle/BossZombie.h"
#include "battle/StartPoint.h"
#include "battle/SurvivorHuman.h"
#include "tests/battle/WavesFixture.h"

namespace {

using engine::Vector3;

// Boss tests share an order: templates first, then the director, then the entry points, then one
// frame so that the points register, and only then the game mode and StartGame. NewWorld
// invalidates everything made before it.
class WavesTest : public WavesFixture {
protected:
    // `name` becomes the object's name without the "test/" prefix, while `key` goes into myNameIs.
    // The key is what KilledBoss records are matched by, so the two must not be swapped.
    BossZombie& BossTemplate(const std::string& name, const std::string& key) {
        engine::GameObject& t = engine::Templates::Create("test/" + name);
        t.name = name;
        t.tag = "ZombieBoss";
        auto& boss = t.AddComponent<BossZombie>();
        boss.myNameIs = key;
        boss.power = 500;
        boss.countHealth = 1000;
        return boss;
    }

    // `pointsToGo` counts from the points held when the previous boss died, not from the start of
    // the run. The level's bonus is added on top.
    static Boss BossEntry(BossZombie& t, int pointsToGo) {
        Boss boss;
        boss.bossTemplate = &t;
        boss.pointsToGo = pointsToGo;
        return boss;
    }

    // Three entry points beyond 20 units on the x axis.
    void FarPoints() {
        // Three is the smallest number that lets a group in, and with exactly three only the
        // nearest is a candidate. That one, at 25, is already beyond 20 units.
        for (float x : {25.0f, 30.0f, 35.0f}) Point({x, 0, 0});
    }

    // A director whose world 1 has the given bosses and a per-level threshold bonus.
    WavesManager& MakeBossWaves(std::vector<Boss> bosses, std::vector<int> bonusByLevel = {0, 0}) {
        return MakeWaves([&](WavesManager& w) {
            // The lists are moved out of the captured arguments, which works because the director
            // is configured once, before MakeWaves returns. The first group still comes 1 s after
            // the start; the 100 s interval only holds back those after it.
            Bosses world;
            world.bosses = std::move(bosses);
            world.startPointsToGoByLevel = std::move(bonusByLevel);
            w.bossesByWorld = {world};
            w.spawnDelayByLevel = {100, 100};  // groups out of the way
        });
    }

    std::vector<BossZombie*> LiveBosses() const { return engine::FindObjectsOfType<BossZombie>(); }

    void SetPoints(float points) { game->Points = points; }

    // Appends without looking for an existing record of the same name, so clear `killedBosses`
    // between cases. The list is optional and is created with the first record.
    static void KilledBoss(const std::string& key, int count, int rewardedStage) {
        auto record = std::make_shared<KilledBosses>();
        record->name = key;
        record->count = count;
        record->rewardedStage = rewardedStage;
        if (!DataLoader::playerData.killedBosses) DataLoader::playerData.killedBosses.emplace();
        DataLoader::playerData.killedBosses->push_back(record);
    }
};

TEST_F(WavesTest, BudgetGrowsWithTheWaveFromTheWorldsStartWave) {
    struct Case {
        float scale1, scale2;
        int startWave;
    };
    // Worked through for the last case, 1.2 and 3 from wave 2: the base is 12 * 1.44 + 3 * 2 =
    // 23.28, so the budget may be anything from 23.28 to 46.56. The third case gives bases of 12,
    // 18, 27 and 40.5.
    const Case cases[] = {{1, 1, 0}, {1, 1, 4}, {1.5f, 0, 0}, {1.2f, 3, 2}};
    for (const Case& c : cases) {
        NewWorld(5);
        MakeWaves([&](WavesManager& w) {
            w.firstWavePowerByLevel = {0, 12};  // level 1 reads entry 1
            w.scale1 = c.scale1;
            w.scale2 = c.scale2;
            w.spawnDelayByLevel = {10, 10};
            w.startFromWaveNumberByWorld = {SFWNBL{{0, c.startWave}}};
        });
        // A single near point lets no group in, but the schedule goes on, so the wave number and
        // budget advance without zombies piling up.
        Point({5, 0, 0});
        Frames(1);
        game->currentGameMode = GameModes::GamePlay;
        waves->StartGame();
        EXPECT_FLOAT_EQ(waves->firstWavePower, 12);
        // The counter rises as a group comes due, so it starts one below the first wave: -1 for
        // start wave 0, 3 for start wave 4.
        EXPECT_EQ(waves->currentWave, c.startWave - 1);
        EXPECT_TRUE(WavesManager::inGameWavesActive);

        // Groups are due at 1, 11, 21 and 31 s. Reading at 1.5 s and every 10 s after that keeps
        // each check half a second clear of a change.
        Seconds(1.5);
        for (int k = 0; k < 4; ++k) {
            const int n = c.startWave + k;
            ASSERT_EQ(waves->currentWave, n);
            const float base =
                12 * std::pow(c.scale1, static_cast<float>(n)) + c.scale2 * static_cast<float>(n);
            // The budget is random between the base and its double; the small factors only absorb
            // float rounding.
            EXPECT_GE(waves->maxCurrentWavePower(), base * 0.9999f) << "wave " << n;
            EXPECT_LE(waves->maxCurrentWavePower(), 2 * base * 1.0001f) << "wave " << n;
            Seconds(10);
        }
    }
}

TEST_F(WavesTest, GroupsEnterAtOneOfTheThreeNearestUsablePointsBeyondTwentyUnits) {
    MakeWaves([](WavesManager& w) {
        w.spawnDelayByLevel = {1, 1};
        w.firstWavePowerByLevel = {10, 10};
    });
    // Registered out of order; by distance: 5, 15, 22 (opens at level 5), 25, 26 (world 2), 30, 35, 60.
    for (float x : {60.0f, 30.0f, 5.0f, 35.0f, 25.0f, 15.0f}) Point({x, 0, 0});
    Point({0, 0, 22}, 1, /*openAtLevel=*/5);
    Point({0, 0, -26}, /*worldNumber=*/2);
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    // About forty groups arrive in this time, enough for both usable points to turn up despite the
    // random choice.
    Seconds(40.5);

    std::map<int, int> byPoint;  // nearest point's distance -> zombies
    for (ZombieHuman* z : Live()) {
        const Vector3 p = z->transform().position();
        ++byPoint[static_cast<int>(std::lround(std::hypot(p.x, p.z)))];
    }
    // The first usable point beyond 20 is at 25; of the three positions from there (25, 26, 30) the
    // one of world 2 is drawn again.
    EXPECT_GT(byPoint[25] + byPoint[26], 0);
    EXPECT_GT(byPoint[30] + byPoint[31], 0);
    // The point at 35 is usable, yet it lies past the three positions counted from 25, so zombies
    // there are as wrong as at 22 or 60. The 24 to 32 band leaves room for zombies standing beside
    // their point.
    int elsewhere = 0;
    for (const auto& [distance, count] : byPoint)
        if (distance < 24 || distance > 32) elsewhere += count;
    EXPECT_EQ(elsewhere, 0);
    // The list was sorted by distance in place.
    EXPECT_FLOAT_EQ(waves->zombiesSpawns.front()->transform().position().x, 5);
    EXPECT_FLOAT_EQ(waves->zombiesSpawns.back()->transform().position().x, 60);
}

TEST_F(WavesTest, GroupsNeedThreeRegisteredPointsAndOneBeyondTwentyUnits) {
    struct Case {
        std::vector<float> distances;
        bool spawns;
        bool keepsScheduling;
    };
    // The search stops two short of the end of the sorted list, so that three positions remain
    // from the point it finds. With {5, 10, 20.5, 21} only 5 and 10 are looked at, and neither is
    // far enough; with {21, 22, 23} only 21 is, and it serves.
    const Case cases[] = {
        {{}, false, false},                 // nothing registered: the schedule ends
        {{25, 30}, false, true},            // fewer than three: that group is skipped
        {{5, 10, 19.9f}, false, true},      // none beyond 20
        {{5, 10, 20.5f, 21}, false, true},  // the only far ones are among the last two
        {{5, 20.5f, 21}, false, true},      // with three points only the nearest is a candidate
        {{21, 22, 23}, true, true},
    };
    for (const Case& c : cases) {
        NewWorld(5);
        MakeWaves([](WavesManager& w) { w.spawnDelayByLevel = {2, 2}; });
        for (float d : c.distances) Point({0, 0, d});
        Frames(1);
        game->currentGameMode = GameModes::GamePlay;
        waves->StartGame();
        // The first group is due at 1 s and the next at 3 s. At 1.5 s a pending call therefore
        // means that the first attempt scheduled another.
        Seconds(1.5);
        EXPECT_EQ(!Live().empty(), c.spawns) << c.distances.size() << " points";
        EXPECT_EQ(waves->IsInvoking(WavesManager::kSpawnGroup), c.keepsScheduling) << c.distances.size();
    }
}

TEST_F(WavesTest, BossesComeOneAtATimeAtThresholdsCountedFromTheLastDeath) {
    BossZombie& first = BossTemplate("BossA", "Angry_Phil");
    BossZombie& second = BossTemplate("BossB", "Sir_Thomas");
    MakeBossWaves({BossEntry(first, 100), BossEntry(second, 50)}, {0, 20});  // level 1 adds 20
    FarPoints();
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    EXPECT_EQ(waves->GetNextBossTargetPoints(), 120);

    SetPoints(119.9f);
    waves->TrySpawnBoss();
    EXPECT_FALSE(waves->bossInDaHause);
    game->isTutorialNow = true;
    SetPoints(5000);
    waves->TrySpawnBoss();
    EXPECT_FALSE(waves->bossInDaHause) << "never during the tutorial";
    game->isTutorialNow = false;

    SetPoints(120);
    waves->TrySpawnBoss();
    // The flag goes up as soon as the boss is due, while the boss itself appears later, within the
    // second that follows. The flag is what blocks a second boss in between.
    EXPECT_TRUE(waves->bossInDaHause);
    EXPECT_EQ(waves->bossesSpawned, 1);
    EXPECT_FLOAT_EQ(waves->bossWavesDelayMultiplier, 2);
    SetPoints(5000);
    waves->TrySpawnBoss();  // never a second one while it lives
    Seconds(1);
    ASSERT_EQ(LiveBosses().size(), 1u);
    EXPECT_EQ(LiveBosses()[0]->myNameIs, "Angry_Phil");
    const Vector3 at = LiveBosses()[0]->transform().position();
    EXPECT_GT(at.x, 23.9f) << "dropped next to a far entry point";
    EXPECT_EQ(waves->bossesSpawned, 1);

    SetPoints(170.9f);
    engine::Destroy(LiveBosses()[0]->gameObject());
    waves->BossDead();
    // The fraction matters for the next threshold: 170 + 50 + 20 = 240. Kept at 170.9 it would be
    // 240.9, and the boss expected at 240 below would not come.
    EXPECT_EQ(waves->bossDeadAtPoints, 170) << "truncated";
    EXPECT_FLOAT_EQ(waves->bossWavesDelayMultiplier, 1);
    EXPECT_EQ(waves->GetNextBossTargetPoints(), 70);
    SetPoints(239.9f);
    waves->TrySpawnBoss();
    EXPECT_FALSE(waves->bossInDaHause);
    SetPoints(240);
    waves->TrySpawnBoss();
    EXPECT_TRUE(waves->bossInDaHause);
    Seconds(1);
    ASSERT_EQ(LiveBosses().size(), 1u);
    EXPECT_EQ(LiveBosses()[0]->myNameIs, "Sir_Thomas");

    engine::Destroy(LiveBosses()[0]->gameObject());
    waves->BossDead();
    // Zero here means that no boss is left, not that one is due at once, so even 100000 points
    // must bring nothing.
    EXPECT_EQ(waves->GetNextBossTargetPoints(), 0) << "all bosses spent";
    SetPoints(100000);
    waves->TrySpawnBoss();
    Seconds(1);
    EXPECT_FALSE(waves->bossInDaHause);
    EXPECT_TRUE(LiveBosses().empty());
}

TEST_F(WavesTest, KillsReachingTheThresholdBringTheBoss) {
    BossZombie& boss = BossTemplate("BossA", "Angry_Phil");
    MakeBossWaves({BossEntry(boss, 30)});
    FarPoints();
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    // Each kill is worth the zombie's power, so three at 10 reach the threshold of 30 exactly. The
    // frame after this puts them on the live list.
    for (int i = 0; i < 3; ++i) Bystander();
    Frames(1);
    for (ZombieHuman* z : Live()) z->TakeDamage(1000);
    EXPECT_FLOAT_EQ(game->Points, 30);
    EXPECT_TRUE(waves->bossInDaHause);
    Seconds(1);
    EXPECT_EQ(LiveBosses().size(), 1u);
}

TEST_F(WavesTest, BossesWhoseBountiesAreFinishedAreSkipped) {
    // A boss is finished when all four stages are claimed, or when three are claimed and the kills
    // reach 10. Fifty kills with two claimed is not finished, because two payouts are still open.
    struct Case {
        bool hasRecord;
        int count, rewardedStage;
        bool skipped;
    };
    // Stages pay at 1, 3, 5 and 10 kills: claimed all four, or earned the last one.
    const Case cases[] = {
        {false, 0, 0, false}, {true, 0, 4, true},   {true, 10, 3, true},
        {true, 9, 3, false},  {true, 50, 2, false},
    };
    BossZombie& a = BossTemplate("BossA", "Angry_Phil");
    BossZombie& b = BossTemplate("BossB", "Sir_Thomas");
    BossZombie& c = BossTemplate("BossC", "Mad_Customer");
    MakeBossWaves({BossEntry(a, 100), BossEntry(b, 200), BossEntry(c, 300)});
    FarPoints();
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    for (const Case& k : cases) {
        // The same director is reused, so the old record has to go first. StartGame then counts
        // the spent bosses afresh and passes over a finished one at the front.
        DataLoader::playerData.killedBosses.reset();
        if (k.hasRecord) KilledBoss("Angry_Phil", k.count, k.rewardedStage);
        waves->StartGame();
        EXPECT_EQ(waves->bossesSpawned, k.skipped ? 1 : 0) << k.count << "/" << k.rewardedStage;
        EXPECT_EQ(waves->GetNextBossTargetPoints(), k.skipped ? 200 : 100);
    }

    // A finished boss in the middle is skipped once the one before it arrives, and its threshold is
    // not waited for.
    DataLoader::playerData.killedBosses.reset();
    KilledBoss("Sir_Thomas", 0, 4);
    waves->StartGame();
    SetPoints(100);
    waves->TrySpawnBoss();
    // One for the boss now on its way and one for the finished boss behind it.
    EXPECT_EQ(waves->bossesSpawned, 2);
    Seconds(1);
    engine::Destroy(LiveBosses()[0]->gameObject());
    waves->BossDead();
    EXPECT_EQ(waves->GetNextBossTargetPoints(), 300);
}

TEST_F(WavesTest, GroupsComeAtTheBossIntervalWhileABossLives) {
    BossZombie& boss = BossTemplate("BossA", "Angry_Phil");
    // MakeBossWaves is not used because its 100 s interval would hide the timing under test.
    MakeWaves([&](WavesManager& w) {
        Bosses world;
        world.bosses = {BossEntry(boss, 10)};
        w.bossesByWorld = {world};
        w.spawnDelayByLevel = {4, 4};
    });
    FarPoints();
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    const int before = waves->currentWave;
    Seconds(2);  // group at 1 s, next due at 5 s
    SetPoints(10);
    waves->TrySpawnBoss();
    Seconds(4);  // group at 5 s under the boss: next due at 13 s
    SetPoints(20);
    waves->BossDead();  // restores the interval from the group after the one already scheduled
    Seconds(6.5);       // 12.5 s
    // Still two: the group set for 13 s under the doubled interval keeps its time although the
    // boss died at 6 s. From 13 s the interval is 4 s again, which puts the next at 17 s and not
    // 21 s.
    EXPECT_EQ(waves->currentWave - before, 2);
    Seconds(1);  // 13.5 s
    EXPECT_EQ(waves->currentWave - before, 3);
    Seconds(4);  // 17.5 s
    EXPECT_EQ(waves->currentWave - before, 4);
}

TEST_F(WavesTest, DueBossWithNowhereToAppearWaitsForTheNextKill) {
    BossZombie& boss = BossTemplate("BossA", "Angry_Phil");
    MakeBossWaves({BossEntry(boss, 10)});
    for (float x : {5.0f, 10.0f, 15.0f}) Point({x, 0, 0});  // all too near, no ground placement
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    SetPoints(10);
    waves->TrySpawnBoss();
    // The second call shows that a failed attempt changes nothing: the flag, the count and the
    // threshold stay as they were, so the boss can be tried again.
    waves->TrySpawnBoss();
    EXPECT_FALSE(waves->bossInDaHause);
    EXPECT_EQ(waves->bossesSpawned, 0);
    EXPECT_EQ(waves->GetNextBossTargetPoints(), 10);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no place for boss"));

    FarPoints();
    Frames(1);
    waves->TrySpawnBoss();
    EXPECT_TRUE(waves->bossInDaHause);
    Seconds(1);
    EXPECT_EQ(LiveBosses().size(), 1u);
}

TEST_F(WavesTest, StopEndsTheSchedulesAndABossOnItsWay) {
    BossZombie& boss = BossTemplate("BossA", "Angry_Phil");
    MakeBossWaves({BossEntry(boss, 10)});
    FarPoints();
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    waves->StartGame();
    SetPoints(10);
    waves->TrySpawnBoss();
    // No frame has run since the boss came due, so it is still pending. Three seconds is well
    // beyond the one second in which it would have appeared.
    waves->StopIt();
    Seconds(3);
    EXPECT_TRUE(LiveBosses().empty());
    EXPECT_FALSE(waves->IsInvoking());
    EXPECT_FALSE(WavesManager::inGameWavesActive);

    waves->Reset();
    EXPECT_TRUE(waves->zombiesSpawns.empty());
}

TEST_F(WavesTest, DailyBossComesFromTheDailyListWithTheLoadedWorldsWaves) {
    BossZombie& ordinary = BossTemplate("BossA", "Angry_Phil");
    BossZombie& daily = BossTemplate("Boss1", "Carl");
    engine::Transform& spot = engine::GameObject::Create("Daily boss spot").transform();
    spot.SetPosition({-40, 0, -40});
    MakeWaves([&](WavesManager& w) {
        Bosses world;
        world.bosses = {BossEntry(ordinary, 100)};
        w.bossesByWorld = {world, world};
        w.dailyBosses.bosses = {BossEntry(daily, 0)};
        // The two start waves differ so that the source shows: world 2's 6 gives a counter of 5,
        // while world 1's 0 would give -1.
        w.startFromWaveNumberByWorld = {SFWNBL{{0, 0}}, SFWNBL{{0, 6}}};
        w.dailyBossSpawnPoint = &spot;
    });
    Frames(1);
    // The daily boss is fought on the tutorial area of the loaded world 2, with the world number 0.
    engine::PlayerPrefs::SetInt(StaticConstants::currentWorld, 2);
    game->currentWorldNumber = 0;
    game->currentGameMode = GameModes::DailyBoss;
    waves->SpawnDailyBoss();
    Frames(1);
    ASSERT_EQ(LiveBosses().size(), 1u);
    EXPECT_EQ(LiveBosses()[0]->myNameIs, "Carl");
    EXPECT_EQ(LiveBosses()[0]->transform().position(), spot.position());
    EXPECT_EQ(waves->currentWave, 5) << "world 2's start wave";
    EXPECT_TRUE(waves->IsInvoking(WavesManager::kSpawnGroup));
    EXPECT_FALSE(WavesManager::inGameWavesActive);
    EXPECT_FALSE(waves->bossInDaHause);

    // Without a daily list the loaded world's list serves.
    waves->StopIt();
    waves->dailyBosses.bosses.clear();
    // The boss's 100 points are not waited for: it comes although none were scored. StopIt left
    // the earlier boss standing, so two are counted.
    waves->bossesByWorld[1].bosses.push_back(BossEntry(daily, 100));
    waves->SpawnDailyBoss();
    Frames(1);
    EXPECT_EQ(LiveBosses().size(), 2u);
}

TEST_F(WavesTest, DailyBossMissingStartsNothing) {
    BossZombie& ordinary = BossTemplate("BossA", "Angry_Phil");
    MakeBossWaves({BossEntry(ordinary, 100)});
    Frames(1);
    game->currentWorldNumber = 0;
    game->currentGameMode = GameModes::DailyBoss;
    // Background waves are started first so that there is a schedule for the failed daily boss to
    // cancel.
    waves->StartIdle();
    waves->SpawnDailyBoss();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Boss1"));
    EXPECT_TRUE(LiveBosses().empty());
    EXPECT_FALSE(waves->IsInvoking()) << "the background waves are cancelled too";
}

TEST_F(WavesTest, BackgroundWavesSpendAShareOfTheSquadsPowerAtAnIdleEntryPoint) {
    MakeWaves([](WavesManager& w) { w.staticSpawnDelay = 5; });
    ZombiesSpawn& idle = Point({0, 0, 12}, 1, 1, /*isIdle=*/true);
    StartPoint& start = engine::GameObject::Create("Start").AddComponent<StartPoint>();
    // Background waves find their entry through the start point's own list, since idle points stay
    // out of `zombiesSpawns`.
    start.idleZombieSpawns = {&idle};
    game->startPoint = &start;
    // Nine level-1 heroes of power 10 each: a budget between 22.5 and 31.5.
    for (int i = 0; i < 9; ++i) {
        engine::GameObject& object = engine::GameObject::Create("Survivor");
        object.SetActive(false);  // counted, never ticking
        game->survivors.emplace_back(&object.AddComponent<SurvivorHuman>());
    }
    Frames(1);
    EXPECT_TRUE(waves->zombiesSpawns.empty()) << "idle points do not register";

    waves->StartIdle();
    Seconds(0.9);
    EXPECT_TRUE(Live().empty()) << "the first wave comes after 1 s";
    Seconds(1);
    // The squad's power is 9 * 10 = 90, and the budget is 25 to 35 percent of it. At 10 power a
    // zombie that makes two or three.
    EXPECT_GE(waves->maxCurrentWavePower(), 22.5f);
    EXPECT_LE(waves->maxCurrentWavePower(), 31.5f);
    const std::vector<ZombieHuman*> first = Live();
    EXPECT_TRUE(first.size() == 2 || first.size() == 3) << first.size();
    for (ZombieHuman* z : first) EXPECT_LE(Vector3::Distance(z->transform().position(), {0, 0, 12}), 3.0f);
    Seconds(5);
    // Waves are due at 1 s and 6 s, and this is read at 6.9 s.
    EXPECT_GT(Live().size(), first.size()) << "again every staticSpawnDelay";

    waves->StartGame();  // play start cancels them
    EXPECT_FALSE(waves->IsInvoking(WavesManager::kSpawnStaticWave));
}

TEST_F(WavesTest, TutorialWaveComesFromTheFirstTutorialPoint) {
    MakeWaves();
    Point({40, 0, 0});
    // Both tutorial points are equally far from the centre, so distance cannot decide between
    // them; this one was registered first. They lie 20 units apart, so the 3 unit check below
    // tells them apart.
    ZombiesSpawn& tutorial = Point({-30, 0, 10}, /*worldNumber=*/0);
    Point({-30, 0, -10}, /*worldNumber=*/0);
    Frames(1);
    game->currentGameMode = GameModes::GamePlay;
    game->isTutorialNow = true;
    waves->StartIdle();  // nothing in the tutorial
    EXPECT_FALSE(waves->IsInvoking());

    waves->SpawnTutorialWave(20, 1);
    EXPECT_EQ(waves->currentWave, 0);
    Seconds(1);
    const std::vector<ZombieHuman*> live = Live();
    // The given power of 20 is spent exactly, as two zombies of 10, without the random doubling of
    // ordinary waves.
    ASSERT_EQ(live.size(), 2u);
    for (ZombieHuman* z : live)
        EXPECT_LE(Vector3::Distance(z->transform().position(), tutorial.transform().position()), 3.0f);
}

}  // namespace
