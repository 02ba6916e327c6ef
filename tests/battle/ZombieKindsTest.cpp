// The special zombies: the leap, the clown's throw, the car's kill zone and the boss.
#include <gtest/gtest.h>

#include "battle/BossZombie.h"
#include "battle/ClownZombie.h"
#include "battle/JumpingZombie.h"
#include "battle/ZombieDamageZone.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/TrailRenderer.h"
#include "tests/battle/ZombieFixture.h"

using namespace engine;

namespace {

class ZombieKinds : public ZombieFixture {
protected:
    void Obstacle(Vector3 at) { scene.Wall(at, {0.5f, 3, 4}, kObstacleLayer); }
};

// --- leap -----------------------------------------------------------------------------------------

TEST_F(ZombieKinds, LeapOnlyBetweenThreeAndTenUnitsWithNothingInTheWay) {
    struct Case {
        float preyDistance;
        bool wall;
        bool leaps;
    };
    const Case cases[] = {
        {2.5f, false, false},  {3.0f, false, false},  {5.0f, false, true}, {9.8f, false, true},
        {10.0f, false, false}, {14.0f, false, false}, {6.0f, true, false},
    };
    scene.Ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prey at " << c.preyDistance << (c.wall ? " behind a wall" : ""));
        game->survivors.clear();
        if (c.wall) Obstacle({3, 0, 0});
        SurvivorHuman& prey = MakeSurvivor({c.preyDistance, 0, 0});
        auto& z = MakeZombie<JumpingZombie>({});
        z.maskJumpZombie = kObstacleMask | 1;  // the floor's layer too: a ray along it is no obstacle
        scene.Step(2);
        EXPECT_EQ(z.readyToThrow, !c.leaps);
        float peak = 0;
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
            EXPECT_EQ(peak, 0.0f);
            EXPECT_EQ(z.transform().position(), Vector3::zero());
        }
        Destroy(z.gameObject());
        Destroy(prey.gameObject());
        if (c.wall) Destroy(*GameObject::FindWithTag("Obstacle"));
        scene.Step(1);
    }
}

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

// --- throw ----------------------------------------------------------------------------------------

class Throws : public ZombieKinds {
protected:
    ClownZombie& Clown() {
        auto& clown = MakeZombie<ClownZombie>({}, "Clown");
        clown.maskThrowZombie = kObstacleMask;
        auto& reach = clown.gameObject().AddComponent<SphereCollider>();
        reach.isTrigger = true;
        reach.radius = 1.5f;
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
        EXPECT_EQ(peak > 4.5f, c.thrown) << "a lob of height 5";
        if (c.thrown) {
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
    ASSERT_TRUE(scene.StepUntil([&] { return other.transform().position().y > 2; }, 1.0));

    TrailRenderer* t = clown.zombieTrail.get();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->enabled());
    EXPECT_EQ(t->transform().position(), other.transform().position());
    ASSERT_TRUE(scene.StepUntil([&] { return clown.flyEndFx.get() != nullptr; }, 1.5));
    ParticleSystem& fx = *clown.flyEndFx;
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_NEAR(fx.transform().position().x, 6, 0.5f);
    EXPECT_FLOAT_EQ(fx.transform().position().y, 0.2f) << "the effect keeps its own height";
    scene.StepSeconds(0.45);
    EXPECT_TRUE(t->enabled());
    scene.StepSeconds(0.1);
    EXPECT_FALSE(t->enabled()) << "switched off half a second after the landing";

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
    GameObject& zone = GameObject::Create("KillZone");
    zone.AddComponent<Rigidbody>().isKinematic = true;
    auto& box = zone.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 2, 4};
    zone.AddComponent<ZombieDamageZone>();
    ZombieHuman& tough = MakeZombie({.position = {0, 0, 0}, .health = 1e6f});
    BossZombie& boss = MakeZombie<BossZombie>({.position = {1, 0, 0}, .health = 100, .tag = "ZombieBoss"});
    ZombieHuman& outside = MakeZombie({.position = {10, 0, 0}, .health = 100});
    Ref<ZombieHuman> toughRef(tough);
    scene.Step(3);
    EXPECT_FALSE(toughRef) << "killed and gone";
    EXPECT_FLOAT_EQ(boss.countHealth, 100);
    EXPECT_FLOAT_EQ(outside.countHealth, 100);
}

}  // namespace
