// The special zombies: the leap, the clown's throw, the car's kill zone and the boss.
#include <gtest/gtest.h>

#include "battle/BossZombie.h"
#include "battle/ClownZombie.h"
#include "battle/JumpingZombie.h"
#include "battle/ProtestingZombie.h"
#include "battle/WavesManager.h"
#include "battle/ZombieDamageZone.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/TrailRenderer.h"
#include "tests/battle/ZombieFixture.h"

using namespace engine;

namespace {

class ZombieKinds : public ZombieFixture {
protected:
    // Half a unit thick along x and 4 wide along z, so a wall put at x = 3 stands across the
    // straight line from a zombie at the origin to prey at x = 6.
    void Obstacle(Vector3 at) { scene.Wall(at, {0.5f, 3, 4}, kObstacleLayer); }
};

// --- leap -----------------------------------------------------------------------------------------

TEST_F(ZombieKinds, LeapOnlyBetweenThreeAndTenUnitsWithNothingInTheWay) {
    struct Case {
        float preyDistance;
        bool wall;
        bool leaps;
    };
    // Both limits are exclusive: prey at exactly 3.0 or 10.0 draws no leap, while 5.0 and 9.8 do.
    // The wall case uses a distance of 6, which would otherwise be a leap, so only the wall can be
    // what stops it.
    const Case cases[] = {
        {2.5f, false, false},  {3.0f, false, false},  {5.0f, false, true}, {9.8f, false, true},
        {10.0f, false, false}, {14.0f, false, false}, {6.0f, true, false},
    };
    scene.Ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prey at " << c.preyDistance << (c.wall ? " behind a wall" : ""));
        // The survivor list outlives a single case, so it is emptied first and the prey made below
        // is the only one the zombie can choose.
        game->survivors.clear();
        if (c.wall) Obstacle({3, 0, 0});
        SurvivorHuman& prey = MakeSurvivor({c.preyDistance, 0, 0});
        auto& z = MakeZombie<JumpingZombie>({});
        z.maskJumpZombie = kObstacleMask | 1;  // the floor's layer too: a ray along it is no obstacle
        scene.Step(2);
        // The flag drops as soon as a leap starts, so two steps are enough to tell the outcome
        // before any height has been gained.
        EXPECT_EQ(z.readyToThrow, !c.leaps);
        float peak = 0;
        // The predicate returns false each time, so this runs for the full second and serves only
        // to sample the height after each step. The highest sample is the peak.
        scene.StepUntil(
            [&] {
                peak = std::max(peak, z.transform().position().y);
                return false;
            },
            1.0);
        if (c.leaps) {
            EXPECT_NEAR(peak, 2.0f, 0.1f) << "a lob of height 2";
            EXPECT_NEAR(z.transform().position().x, c.preyDistance, 0.35f) << "it comes down at the prey";
            EXPECT_LE(z.transform().position().y, 0.0f);
        } else {
            // Exact comparison is meant here: without a leap nothing may move the zombie at all,
            // as it has neither an agent nor a speed set by the test.
            EXPECT_EQ(peak, 0.0f);
            EXPECT_EQ(z.transform().position(), Vector3::zero());
        }
        // The scene is shared by all cases, so the zombie, prey and wall must go before the next
        // one. Obstacle() returns nothing, hence the search by tag, and the extra step lets the
        // removal take effect.
        Destroy(z.gameObject());
        Destroy(prey.gameObject());
        if (c.wall) Destroy(*GameObject::FindWithTag("Obstacle"));
        scene.Step(1);
    }
}

// The clock matters here. The first leap starts within two steps and is over half a second later
// at x = 6. About 0.95 seconds in, the delay of 1 still holds the zombie there; 0.1 later it has
// passed. The flag reads false at both moments, because the second leap clears it at once, so the
// position near 12 at the end is what proves that a second leap took place.
TEST_F(ZombieKinds, ALeapReArmsAfterItsDelay) {
    scene.Ground();
    SurvivorHuman& prey = MakeSurvivor({6, 0, 0});
    auto& z = MakeZombie<JumpingZombie>({});
    z.jumpDelay = 1.0f;
    scene.Step(2);
    ASSERT_FALSE(z.readyToThrow);
    scene.StepSeconds(0.5);
    prey.transform().SetPosition({12, 0, 0});  // 6 units from where the zombie came down
    scene.StepSeconds(0.45);
    EXPECT_FALSE(z.readyToThrow);
    EXPECT_LT(z.transform().position().x, 7.0f);
    scene.StepSeconds(0.1);
    EXPECT_FALSE(z.readyToThrow) << "re-armed and leapt again at once";
    scene.StepSeconds(0.5);
    EXPECT_NEAR(z.transform().position().x, 12.0f, 0.35f);
}

// Floor, zombie and prey are all at y = 3. A leap that took y = 0 for its landing height would fly
// on past x = 5 and end beneath the floor, so both coordinates are checked.
TEST_F(ZombieKinds, ALeapOntoRaisedGroundEndsAtTheLandingHeight) {
    scene.Ground({0, 3, 0});
    MakeSurvivor({5, 3, 0});
    auto& z = MakeZombie<JumpingZombie>({.position = {0, 3, 0}});
    scene.StepSeconds(1.0);
    EXPECT_NEAR(z.transform().position().x, 5.0f, 0.35f) << "no overshoot on to the end of the lob";
    EXPECT_NEAR(z.transform().position().y, 3.0f, 0.3f) << "not sunk below the floor it leapt to";
}

// --- throw ----------------------------------------------------------------------------------------

class Throws : public ZombieKinds {
protected:
    // Builds a clown whose reach is a trigger sphere of radius 1.5 on its own object. The tests
    // put the zombie to be thrown at z = 1, inside that sphere. The sight mask holds obstacles
    // only, so the ground cannot block a throw.
    ClownZombie& Clown() {
        auto& clown = MakeZombie<ClownZombie>({}, "Clown");
        clown.maskThrowZombie = kObstacleMask;
        auto& reach = clown.gameObject().AddComponent<SphereCollider>();
        reach.SetTrigger(true);
        reach.SetRadius(1.5f);
        return clown;
    }
};

TEST_F(Throws, OnlyZombiesThatAreNotBigAndOnlyWithinReachAndSight) {
    struct Case {
        const char* what;
        float preyDistance;
        ZombieSize size;
        bool wall;
        bool thrown;
    };
    // The first three rows differ only in size and the last three only spoil the distance or the
    // view, so each refusal has a single cause. The distances 2.5 and 11 lie clearly outside the
    // range; they do not pin its exact ends.
    const Case cases[] = {
        {"a small zombie", 6, ZombieSize::Small, false, true},
        {"a middle zombie", 6, ZombieSize::Middle, false, true},
        {"never a big one", 6, ZombieSize::Big, false, false},
        {"prey too close", 2.5f, ZombieSize::Middle, false, false},
        {"prey too far", 11, ZombieSize::Middle, false, false},
        {"a wall on the way", 6, ZombieSize::Middle, true, false},
    };
    scene.Ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->survivors.clear();
        // Centred on z = 1 and 4 wide, the wall covers z from -1 to 3. It therefore blocks the way
        // to the prey both from the clown at z = 0 and from the other zombie at z = 1.
        if (c.wall) Obstacle({3, 0, 1});
        SurvivorHuman& prey = MakeSurvivor({c.preyDistance, 0, 0});
        ClownZombie& clown = Clown();
        ZombieHuman& other = MakeZombie({.position = {0, 0, 1}, .size = c.size}, "Other");
        float peak = 0;
        scene.StepUntil(
            [&] {
                peak = std::max(peak, other.transform().position().y);
                return false;
            },
            1.5);
        // The height is sampled once per step and can miss the very top of the lob, so 4.5 stands
        // in for 5. A zombie that is not thrown stays far below that.
        EXPECT_EQ(peak > 4.5f, c.thrown) << "a lob of height 5";
        if (c.thrown) {
            // The zombie starts at z = 1 and the prey stands at z = 0, so a correct landing needs
            // movement along both axes and not just a flight straight ahead.
            EXPECT_NEAR(other.transform().position().x, c.preyDistance, 0.5f);
            EXPECT_NEAR(other.transform().position().z, 0.0f, 0.5f);
        }
        Destroy(clown.gameObject());
        Destroy(other.gameObject());
        Destroy(prey.gameObject());
        if (c.wall) Destroy(*GameObject::FindWithTag("Obstacle"));
        scene.Step(1);
    }
}

TEST_F(Throws, TheTrailFollowsTheFlightAndTheLandingEffectPlaysWhereItComesDown) {
    // Neither effect may start by itself: with playOnAwake off, a playing landing effect later on
    // can only have been started by the throw. The template's height of 0.2 is what the landing
    // check looks for.
    GameObject& trail = Templates::Create("TestTrail");
    trail.AddComponent<TrailRenderer>();
    GameObject& landing = Templates::Create("TestLanding");
    landing.transform().SetPosition({0, 0.2f, 0});
    landing.AddComponent<ParticleSystem>().playOnAwake = false;
    game->zombieTrailTemplate = &trail;
    game->landingFxTemplate = &landing;
    scene.Ground();
    MakeSurvivor({6, 0, 0});
    ClownZombie& clown = Clown();
    ZombieHuman& other = MakeZombie({.position = {0, 0, 1}}, "Other");
    // Waiting for a height of 2 catches the zombie in mid-flight, when the trail must already
    // exist and be switched on.
    ASSERT_TRUE(scene.StepUntil([&] { return other.transform().position().y > 2; }, 1.0));

    TrailRenderer* t = clown.zombieTrail.get();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->enabled());
    EXPECT_EQ(t->transform().position(), other.transform().position());
    // flyEndFx is still null during the flight, so its appearance marks the landing and starts the
    // half second measured below: on after 0.45 seconds, off after 0.55.
    ASSERT_TRUE(scene.StepUntil([&] { return clown.flyEndFx.get() != nullptr; }, 1.5));
    ParticleSystem& fx = *clown.flyEndFx;
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_NEAR(fx.transform().position().x, 6, 0.5f);
    EXPECT_FLOAT_EQ(fx.transform().position().y, 0.2f) << "the effect keeps its own height";
    scene.StepSeconds(0.45);
    EXPECT_TRUE(t->enabled());
    scene.StepSeconds(0.1);
    EXPECT_FALSE(t->enabled()) << "switched off half a second after the landing";

    // Refs are taken before the clown is destroyed because they turn false once their object is
    // gone, whereas the plain pointer and reference above would dangle. The checks at 0.9 and 1.1
    // seconds then bracket the one-second delay.
    Ref<GameObject> trailRef(t->gameObject());
    Ref<GameObject> fxRef(fx.gameObject());
    Destroy(clown.gameObject());
    scene.StepSeconds(0.9);
    EXPECT_TRUE(trailRef);
    scene.StepSeconds(0.2);
    EXPECT_FALSE(trailRef) << "a second after the clown";
    EXPECT_FALSE(fxRef);
}

// --- kill zone ------------------------------------------------------------------------------------

TEST_F(ZombieKinds, TheKillZoneKillsOrdinaryZombiesWhateverTheirHealthAndSparesBosses) {
    // The box is 4 wide and centred on the origin, so it reaches from x = -2 to 2. The tough
    // zombie at 0 and the boss at 1 are inside and the third at 10 is outside. The boss keeping
    // exactly 100 shows it took no damage at all, not merely that it survived.
    GameObject& zone = GameObject::Create("KillZone");
    zone.AddComponent<Rigidbody>().SetKinematic(true);
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({4, 2, 4});
    zone.AddComponent<ZombieDamageZone>();
    ZombieHuman& tough = MakeZombie({.position = {0, 0, 0}, .health = 1e6f});
    BossZombie& boss = MakeZombie<BossZombie>({.position = {1, 0, 0}, .health = 100, .tag = "ZombieBoss"});
    ZombieHuman& outside = MakeZombie({.position = {10, 0, 0}, .health = 100});
    // The zombie is expected to be destroyed during the steps, so it may be asked about only
    // through a Ref afterwards.
    Ref<ZombieHuman> toughRef(tough);
    scene.Step(3);
    EXPECT_FALSE(toughRef) << "killed and gone";
    EXPECT_FLOAT_EQ(boss.countHealth, 100);
    EXPECT_FLOAT_EQ(outside.countHealth, 100);
}

// --- protest --------------------------------------------------------------------------------------

class Protests : public ZombieKinds {
protected:
    // A wave director whose first rank holds one entry of one walker template.
    WavesManager& Director(bool readyInIdle = true) {
        // The counter keeps template names unique within a test. The first one is "TestWalker1",
        // the name the tests count by, since summoned walkers carry their template's name.
        GameObject& walker = Templates::Create("TestWalker" + std::to_string(++templates_));
        walker.tag = "Zombie";
        walker.AddComponent<ZombieHuman>().power = 5;
        GameObject& object = GameObject::Create("WavesManager");
        // The object stays inactive until its tables are filled, so the director cannot begin work
        // on empty ranks when it wakes.
        object.SetActive(false);
        auto& waves = object.AddComponent<WavesManager>();
        ZombieVariants entry;
        entry.variants = {walker.GetComponent<ZombieHuman>()};
        entry.readyInIdle = readyInIdle;
        ZombieRank rank;
        rank.zombies = {entry};
        rank.chances = {1};
        waves.zombies = {rank};
        waves.chances = {1};
        object.SetActive(true);
        return waves;
    }
    // Counts by exact name, which leaves out the protester. The template is not counted either:
    // the idle test expects 0 while the template exists.
    static int Summoned(const std::string& name) {
        int n = 0;
        for (ZombieHuman* z : FindObjectsOfType<ZombieHuman>())
            if (z->gameObject().name == name) ++n;
        return n;
    }
    int templates_ = 0;
};

TEST_F(Protests, TheProtesterHaltsAndSummonsFromACopyOfTheFirstRank) {
    GameObject& spawnFx = Templates::Create("TestSpawnFx");
    spawnFx.AddComponent<ParticleSystem>().playOnAwake = false;
    game->zombieSpawnFxTemplate = &spawnFx;
    WavesManager& waves = Director();
    scene.Ground();
    MakeSurvivor({4, 0, 0});
    auto& z = MakeZombie<ProtestingZombie>({.position = {0, 0, 0}, .agent = true, .speed = 3});
    // The halt takes two stages: the protest first sets defaultSpeed to 0, and the agent picks
    // that value up on a later tick. That is why the two speeds are checked two steps apart.
    scene.Step(2);
    ASSERT_FALSE(z.readyToSpawn) << "the prey is within spawnDistance";
    EXPECT_FLOAT_EQ(z.defaultSpeed, 0);
    scene.Step(2);
    EXPECT_FLOAT_EQ(z.navAgent->speed, 0) << "the next tick halts the agent";
    const Vector3 at = z.transform().position();

    // A rank with a single entry still yields three walkers per protest. They appear around the
    // protester, with x and z offsets between -0.5 and 0.6.
    scene.StepSeconds(0.5);
    EXPECT_EQ(Summoned("TestWalker1"), 3);
    for (ZombieHuman* s : FindObjectsOfType<ZombieHuman>()) {
        if (s == &z) continue;
        const Vector3 offset = s->transform().position() - at;
        EXPECT_GE(offset.x, -0.5f);
        EXPECT_LE(offset.x, 0.6f);
        EXPECT_GE(offset.z, -0.5f);
        EXPECT_LE(offset.z, 0.6f);
        auto* fx = s->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(fx, nullptr) << "the spawn effect comes with each";
        EXPECT_TRUE(fx->isPlaying());
    }
    EXPECT_EQ(waves.zombies.front().zombies.size(), 1u) << "the director's table is left as it was";

    scene.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(z.defaultSpeed, 3) << "walks on after waitTime";
    EXPECT_TRUE(z.readyToSpawn == false) << "re-arms only spawnDelay after the start";
    // By now about 2.1 seconds have passed since the first protest, enough for the delay to run
    // out and a second group of three to arrive, making 6.
    scene.StepSeconds(1.1);
    EXPECT_EQ(Summoned("TestWalker1"), 6) << "and protests again";
}

TEST_F(Protests, NothingIsSummonedThatTheModeForbidsAndOverlappingProtestsRestoreTheSpeed) {
    WavesManager& waves = Director(/*readyInIdle=*/false);
    game->currentGameMode = GameModes::Idle;
    scene.Ground();
    MakeSurvivor({4, 0, 0});
    auto& z = MakeZombie<ProtestingZombie>({.agent = true, .speed = 3});
    // With 0.3 seconds between protests, a second one starts while the first still holds
    // defaultSpeed at 0. If it remembered that 0 as the speed to restore, the zombie would never
    // walk again.
    z.spawnDelay = 0.3f;  // shorter than the protest itself
    scene.StepSeconds(0.6);
    EXPECT_EQ(Summoned("TestWalker1"), 0) << "the empty slots are skipped";
    EXPECT_EQ(waves.zombies.front().zombies.size(), 1u);
    EXPECT_FLOAT_EQ(z.defaultSpeed, 0);
    // The prey stands 4 units away, so a distance of 0 rules out further protests, and 1.2 seconds
    // let those already running finish. The expected speed is 2, not the 3 given at creation,
    // because the mode is Idle.
    z.spawnDistance = 0;  // no new protest
    scene.StepSeconds(1.2);
    EXPECT_FLOAT_EQ(z.defaultSpeed, 2) << "the idle speed comes back after the last protest";
}

// --- boss -----------------------------------------------------------------------------------------

TEST_F(ZombieKinds, ABossDeathTellsTheDirectorRecordsTheKillAndPlaysTheSharedEffect) {
    StartData();
    LogCapture quiet;  // each kill saves the record
    GameObject& deathFx = Templates::Create("TestBossDeath");
    deathFx.transform().SetPosition({0, 0.3f, 0});
    deathFx.AddComponent<ParticleSystem>().playOnAwake = false;
    game->bossDeathFxTemplate = &deathFx;
    GameObject& object = GameObject::Create("WavesManager");
    auto& waves = object.AddComponent<WavesManager>();

    struct Case {
        GameModes mode;
        Vector3 at;
    };
    // Two modes, two ways to report the death: normal play clears the boss flag and notes the
    // points, the daily fight stops the waves. The different places show that the shared effect is
    // moved to each boss.
    const Case cases[] = {{GameModes::GamePlay, {4, 0, 2}}, {GameModes::DailyBoss, {-3, 0, 6}}};
    ParticleSystem* shared = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        game->currentGameMode = c.mode;
        // Both flags are set anew for each case, so a value left by the previous boss cannot
        // satisfy the checks. inGameWavesActive is static and would otherwise carry over.
        waves.bossInDaHause = true;
        WavesManager::inGameWavesActive = true;
        MakeZombie({.position = {30, 0, 0}});  // the daily boss fight goes on while zombies live
        auto& boss =
            MakeZombie<BossZombie>({.position = c.at, .health = 500, .power = 50, .tag = "ZombieBoss"});
        boss.myNameIs = "Angry Phil";
        scene.Step(2);
        // The first hit leaves 500 - 200 = 300 health and must report nothing. The second, 400,
        // exceeds what is left and kills. The points noted by the director equal the boss's power,
        // 50.
        boss.TakeDamage(200);
        EXPECT_TRUE(waves.bossInDaHause) << "alive";
        boss.TakeDamage(400);
        if (c.mode == GameModes::GamePlay) {
            EXPECT_FALSE(waves.bossInDaHause);
            EXPECT_EQ(waves.bossDeadAtPoints, 50);
        } else {
            EXPECT_FALSE(WavesManager::inGameWavesActive) << "the daily boss stops the waves";
        }
        ASSERT_NE(BossZombie::deadFx.get(), nullptr);
        if (shared) {
            EXPECT_EQ(BossZombie::deadFx.get(), shared) << "one effect for all bosses";
        }
        // Kept for the next round, where the second boss must reuse this very object although the
        // first boss is dead by then.
        shared = BossZombie::deadFx.get();
        EXPECT_TRUE(shared->isPlaying());
        EXPECT_EQ(shared->transform().position(), (Vector3{c.at.x, 0.3f, c.at.z}));
        scene.Step(1);
    }
    const auto& killed = DataLoader::playerData.killedBosses;
    ASSERT_TRUE(killed.has_value());
    // Both bosses had the same name, and kills are recorded by name, so two deaths give one entry
    // with a count of 2.
    ASSERT_EQ(killed->size(), 1u);
    EXPECT_EQ(killed->front()->name, "Angry Phil");
    EXPECT_EQ(killed->front()->count, 2);
}

}  // namespace
