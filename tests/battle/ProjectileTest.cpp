// Projectiles in small scenes: straight bullets, the shotgun fan, chain lightning, mines, rockets and
// the car's turret, against zombies built as their templates are.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BaseBullet.h"
#include "battle/Lightning.h"
#include "battle/Mine.h"
#include "battle/RPG.h"
#include "battle/ShotGunBullet.h"
#include "battle/Turret.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "tests/battle/ZombieFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Lost() measures damage from this figure, so a zombie whose loss is checked has to start with
// exactly this health. Small whole-number losses are exact in a float this size, which is why the
// tests can compare with EXPECT_EQ.
constexpr float kTough = 10000;  // zombies that survive every test hit

// Rotation whose right axis (the way projectiles fly) points along +z.
Quaternion FacingPlusZ() {
    // The turn is negative because the right axis starts along +x; a positive quarter turn would
    // send it to -z, away from the targets.
    return Quaternion::Euler(0, -90, 0);
}

// Only differences between two of these yaws are used, so the direction that counts as zero does
// not matter.
float YawOfRightAxis(const engine::Transform& t) {
    return engine::YawOf(t.right());
}

// Builds each projectile from code, so a test depends on no shipped template. Zombies and the
// scene come from ZombieFixture.
class Projectiles : public ZombieFixture {
protected:
    // A straight bullet as its template is built: dynamic, weightless, a small sphere.
    BaseBullet& MakeBullet(Vector3 at, Quaternion rotation, float damage = 10) {
        GameObject& object = GameObject::Create("Bullet");
        // Kept switched off until the end, so that damage, bulletObject and hitFx are already set
        // when the bullet becomes active.
        object.SetActive(false);
        object.SetLayer(engine::LayerMask::NameToLayer("Bullet"));
        object.transform().SetPositionAndRotation(at, rotation);
        auto& rb = object.AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetMass(0.05f);
        object.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& bullet = object.AddComponent<BaseBullet>();
        bullet.damage = damage;
        GameObject& visible = GameObject::Create("Visible");
        visible.transform().SetParent(&object.transform(), false);
        GameObject& hit = GameObject::Create("HitFx");
        hit.transform().SetParent(&object.transform(), false);
        // Starts hidden, so a test that finds it active knows the hit turned it on.
        hit.SetActive(false);
        bullet.bulletObject = &visible;
        bullet.hitFx = &hit;
        object.SetActive(true);
        return bullet;
    }

    // Also builds rockets, as MakeMine<RPG>; T must be a component with a damage field. Pass
    // gravity as false for one that has to keep its height in flight.
    template <class T = Mine>
    T& MakeMine(Vector3 at, float damage, bool gravity = true) {
        GameObject& object = GameObject::Create("Mine");
        object.SetActive(false);
        object.SetLayer(engine::LayerMask::NameToLayer("Bullet"));
        object.transform().SetPositionAndRotation(at, FacingPlusZ());
        auto& rb = object.AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(gravity);
        rb.SetMass(0.2f);
        rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        object.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        T& mine = object.AddComponent<T>();
        mine.damage = damage;
        object.SetActive(true);
        return mine;
    }

    // A chain bolt with `segments` hops, each a child with "Start" and "End" ends.
    Lightning& MakeBolt(int segments, float damage) {
        // Unlike the bullet and the mine, the bolt is active from the start; nothing is struck
        // until the test calls DoIt.
        GameObject& object = GameObject::Create("Lightning");
        auto& bolt = object.AddComponent<Lightning>();
        bolt.damage = damage;
        for (int i = 0; i < segments; ++i) {
            GameObject& segment = GameObject::Create("Bolt" + std::to_string(i));
            segment.transform().SetParent(&object.transform(), false);
            for (const char* end : {"Start", "End"})
                GameObject::Create(end).transform().SetParent(&segment.transform(), false);
        }
        return bolt;
    }

    // Right only for zombies made with kTough health: one made with 5 would seem to have lost 9995
    // before any hit.
    static float Lost(const ZombieHuman& z) { return kTough - z.countHealth; }
};

TEST_F(Projectiles, BulletHitsTheFirstZombieOnceAndStops) {
    ZombieHuman& zombie = MakeZombie({.position = {0, 0, 4}, .health = kTough});
    BaseBullet& bullet = MakeBullet({0, 1, 0}, FacingPlusZ(), 15);
    // Taken while the bullet exists, because the plain reference dangles once the object is
    // destroyed; the Ref then turns false and can still be asked.
    engine::Ref<GameObject> shot = bullet.gameObject();

    // At 20 units per second the 4 units take about 0.2 s, so the limit of 1 s is reached only if
    // the bullet misses.
    ASSERT_TRUE(scene.StepUntil([&] { return bullet.hasHit(); }, 1.0));
    EXPECT_EQ(Lost(zombie), 15);
    EXPECT_LT(bullet.transform().position().z, 4.0f) << "it stops at the zombie's surface";
    EXPECT_FALSE(bullet.bulletObject->activeSelf());
    EXPECT_TRUE(bullet.hitFx->activeSelf());

    // A later contact, even with a zombie, does nothing.
    engine::Collision again;
    // A contact made by hand with the same zombie's collider: had the bullet not remembered its
    // hit, the loss would go from 15 to 30.
    again.collider = zombie.GetComponent<engine::Collider>();
    bullet.OnCollisionEnter(again);
    scene.StepSeconds(0.5);
    EXPECT_EQ(Lost(zombie), 15);

    // With the half second above this makes 1.1 s since the hit, just past the bullet's last
    // second.
    scene.StepSeconds(0.6);
    EXPECT_FALSE(shot) << "gone a second after the hit";
}

TEST_F(Projectiles, BulletHurtsOnlyZombiesAndBossesAndMissesAreRemoved) {
    struct Case {
        const char* tag;
        bool hurt;
    };
    for (const Case& c : {Case{"Zombie", true}, Case{"ZombieBoss", true}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        ZombieHuman& target = MakeZombie({.position = {0, 0, 3}, .health = kTough, .tag = c.tag});
        BaseBullet& bullet = MakeBullet({0, 1, 0}, FacingPlusZ());
        ASSERT_TRUE(scene.StepUntil([&] { return bullet.hasHit(); }, 1.0));
        // An untagged target still stops the bullet, since hasHit() came true above, but it loses
        // no health.
        EXPECT_EQ(Lost(target), c.hurt ? 10 : 0);
        engine::Destroy(target.gameObject());
        // Long enough for the spent bullet to be removed as well, so the next case starts with
        // neither the old target nor the old bullet in the line of fire.
        scene.StepSeconds(1.1);
    }

    BaseBullet& miss = MakeBullet({0, 1, 0}, Quaternion::identity());
    engine::Ref<GameObject> shot = miss.gameObject();
    scene.StepSeconds(2.9);
    EXPECT_TRUE(shot);
    // 2.9 s at 20 units per second is 58 units, so 50 leaves some slack for the start.
    EXPECT_GT(miss.transform().position().x, 50.0f) << "flies along its right axis at 20 units per second";
    scene.StepSeconds(0.2);
    EXPECT_FALSE(shot) << "a miss is removed after 3 s";
}

TEST_F(Projectiles, ShotgunFansItsPelletsEvenly) {
    struct Case {
        int pellets;
        std::vector<float> angles;
    };
    // The angles fit a step of 50 / count, with pellet count / 2, rounded down, flying straight
    // ahead. Five pellets: step 10, from -20 to 20. Four: step 12.5, from -25 to 12.5, so an even
    // count leans to the negative side.
    const Case cases[] = {{5, {-20, -10, 0, 10, 20}}, {4, {-25, -12.5f, 0, 12.5f}}, {1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pellets);
        GameObject& object = GameObject::Create("Shot");
        object.SetActive(false);
        // The shot itself is turned, so pellets fanned around a world axis instead of the shot's
        // own direction would fail.
        object.transform().SetRotation(Quaternion::Euler(0, 30, 0));
        auto& shot = object.AddComponent<ShotGunBullet>();
        shot.damage = 7;
        std::vector<BaseBullet*> pellets;
        for (int i = 0; i < c.pellets; ++i) {
            GameObject& p = GameObject::Create("Pellet");
            p.transform().SetParent(&object.transform(), false);
            // Each pellet is switched off on its own account, so activating the parent does not
            // show it; the shot has to do that.
            p.SetActive(false);
            pellets.push_back(&p.AddComponent<BaseBullet>());
        }
        object.SetActive(true);
        scene.Step();
        for (int i = 0; i < c.pellets; ++i) {
            BaseBullet& p = *pellets[static_cast<std::size_t>(i)];
            EXPECT_TRUE(p.gameObject().activeSelf());
            EXPECT_EQ(p.damage, 7);
            // DeltaAngle wraps the difference, so two yaws on either side of the full circle still
            // give a small signed angle from the shot to the pellet.
            const float turn =
                engine::Mathf::DeltaAngle(YawOfRightAxis(object.transform()), YawOfRightAxis(p.transform()));
            EXPECT_NEAR(turn, c.angles[static_cast<std::size_t>(i)], ShotGunBullet::kJitter + 1e-3f) << i;
        }
        engine::Ref<GameObject> ref(object);
        scene.StepSeconds(3.1);
        EXPECT_FALSE(ref) << "the shot goes after its lifetime";
    }
}

TEST_F(Projectiles, ChainStrikesEachZombieOnceAndEndsWhenNoneIsLeftInReach) {
    // Three zombies within 2.5 of each other, one far away; the bolt could make six hops.
    ZombieHuman& first = MakeZombie({.position = {0, 0, 0}, .health = kTough});
    ZombieHuman& second = MakeZombie({.position = {2, 0, 0}, .health = kTough});
    ZombieHuman& third = MakeZombie({.position = {1, 0, 1.5f}, .health = kTough});
    // 7 units from the nearest of the others, so no hop can get here even from the end of the
    // chain.
    ZombieHuman& far = MakeZombie({.position = {9, 0, 0}, .health = kTough});
    scene.Step(2);

    Lightning& bolt = MakeBolt(6, 30);
    engine::Ref<GameObject> ref(bolt.gameObject());
    GameObject& muzzle = GameObject::Create("Muzzle");
    muzzle.transform().SetPosition({0, 1, -3});
    bolt.DoIt(first.transform(), muzzle.transform());
    EXPECT_EQ(Lost(first), 30) << "the first strike is immediate";

    // The bolt removes itself, so its list is read while it still exists.
    std::size_t struck = 0;
    // The lambda asks ref before it touches bolt, because bolt dangles once destroyed. struck
    // keeps the count from the last step on which the bolt lived. The result is not checked here;
    // the last expectation catches a bolt that outlives the 0.6 s.
    scene.StepUntil(
        [&] {
            if (!ref) return true;
            struck = bolt.alreadyDamaged.size();
            return false;
        },
        0.6);
    EXPECT_EQ(Lost(first), 30);
    EXPECT_EQ(Lost(second), 30);
    EXPECT_EQ(Lost(third), 30);
    EXPECT_EQ(Lost(far), 0);
    EXPECT_EQ(struck, 3u);
    EXPECT_FALSE(ref) << "three hops and its lifetime, long before six hops would end";
}

TEST_F(Projectiles, ChainGoesOnPastAnObjectWithoutAZombieAndSurvivesKills) {
    engine::LogCapture log;
    // An arm: a collider on the zombie layer with no zombie of its own.
    GameObject& arm = GameObject::Create("Arm");
    // The layer is what makes the arm look like a zombie to code that searches by layer.
    arm.SetLayer(kZombieLayer);
    arm.transform().SetPosition({0, 0, 0});
    arm.AddComponent<engine::BoxCollider>();
    ZombieHuman& weak = MakeZombie({.position = {2, 0, 0}, .health = 5});
    ZombieHuman& next = MakeZombie({.position = {4, 0, 0}, .health = kTough});
    engine::Ref<GameObject> weakRef(weak.gameObject());
    scene.Step(2);

    // Exactly three hops for arm, weak and next: striking the arm hurts nobody but still uses up a
    // hop.
    Lightning& bolt = MakeBolt(3, 10);
    GameObject& muzzle = GameObject::Create("Muzzle");
    bolt.DoIt(arm.transform(), muzzle.transform());
    EXPECT_TRUE(log.Contains(std::string(Lightning::kNoZombie) + "Arm"));
    scene.StepSeconds(0.5);
    EXPECT_FALSE(weakRef) << "killed by the second hop";
    EXPECT_EQ(Lost(next), 10) << "the third hop starts where the dead zombie stood";
}

TEST_F(Projectiles, MineOnBareGroundWaitsForItsTimeout) {
    scene.Ground();
    // The sphere's radius is 0.25, so it starts 0.05 above the floor and touches it almost at
    // once; that contact must not set it off.
    Mine& mine = MakeMine({0, 0.3f, 0}, 20);
    engine::Ref<GameObject> ref(mine.gameObject());
    scene.StepSeconds(1.9);
    EXPECT_FALSE(mine.bangIs);
    scene.StepSeconds(0.2);
    EXPECT_TRUE(mine.bangIs);
    scene.StepSeconds(1.1);
    EXPECT_FALSE(ref) << "gone a second after the blast";
}

TEST_F(Projectiles, MineTouchingAZombieExplodesAtOnceAndTheBlastReachesItsNeighbours) {
    scene.Ground();
    // Thrown along +z: it lands on the touched zombie; the blast grows to 4.25 units.
    ZombieHuman& touched = MakeZombie({.position = {0, 0, 1.2f}, .health = kTough});
    ZombieHuman& near = MakeZombie({.position = {2.5f, 0, 1.2f}, .health = kTough});
    // At least 6 units from wherever the mine touches the first zombie, so outside the blast at
    // its full 4.25.
    ZombieHuman& beyond = MakeZombie({.position = {0, 0, 8}, .health = kTough});
    // Parked far away for now and moved into place once the mine has gone off and its resting
    // point is known.
    ZombieHuman& edge = MakeZombie({.position = {-20, 0, 0}, .health = kTough});
    Mine& mine = MakeMine({0, 0.3f, 0}, 20);

    ASSERT_TRUE(scene.StepUntil([&] { return mine.bangIs; }, 1.0)) << "long before the 2 s timeout";
    EXPECT_EQ(Lost(touched), 20);
    // Only the blast's last size reaches this one: its surface is 3.9 units from the mine.
    const Vector3 at = mine.transform().position();
    // Placed relative to the mine: 4.4 units between centres less the zombie's half unit of radius
    // gives the 3.9, inside 4.25 but missed by a blast that stopped growing early.
    edge.transform().SetPosition({at.x - 4.4f, 0, at.z});
    // On a fast display several frames pass per physics tick: the blast still meets every size.
    for (int frame = 0; frame < 40; ++frame) scene.world().Step(1.0 / 144.0);
    EXPECT_EQ(Lost(touched), 20) << "a zombie touching the mine is hurt once";
    EXPECT_EQ(Lost(near), 20);
    EXPECT_EQ(Lost(edge), 20);
    EXPECT_EQ(Lost(beyond), 0);
    EXPECT_FALSE(mine.GetComponent<engine::SphereCollider>()->enabled());
}

TEST_F(Projectiles, RocketFliesStraightAndExplodesOnContact) {
    scene.Ground();
    ZombieHuman& target = MakeZombie({.position = {0, 0, 6}, .health = kTough});
    // Without gravity it stays at height 1 and meets the zombie, not the floor. The flight takes
    // about 0.4 s.
    RPG& rocket = MakeMine<RPG>({0, 1, 0}, 50, false);
    ASSERT_TRUE(scene.StepUntil([&] { return rocket.bangIs; }, 1.0)) << "6 units at 15 per second";
    EXPECT_EQ(Lost(target), 50);
}

TEST_F(Projectiles, TurretFiresFromItsMuzzlesInTurnAtTheNearestZombieInSight) {
    scene.Ground();
    // The nearer zombie hides behind a wall; the turret must pick the farther one in the open.
    scene.Wall({-3, 0, 0}, {0.5f, 3, 3});
    // Bait: 5 units away against 7 for the other, so a turret that went by distance alone would
    // choose it.
    MakeZombie({.position = {-5, 0, 0}, .health = kTough});
    ZombieHuman& open = MakeZombie({.position = {0, 0, 7}, .health = kTough});

    GameObject& bulletTemplate = engine::Templates::Create("TestTurretBullet");
    bulletTemplate.SetLayer(engine::LayerMask::NameToLayer("Bullet"));
    auto& rb = bulletTemplate.AddComponent<engine::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetMass(0.05f);
    bulletTemplate.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    // Its damage is left alone here: the 12 per hit checked at the end has to come from the
    // turret.
    bulletTemplate.AddComponent<BaseBullet>();

    GameObject& object = GameObject::Create("Turret");
    object.SetActive(false);
    object.transform().SetPosition({0, 0, 0});
    auto& turret = object.AddComponent<Turret>();
    for (float x : {-0.3f, 0.3f}) {
        GameObject& muzzle = GameObject::Create("Muzzle");
        muzzle.transform().SetParent(&object.transform(), false);
        muzzle.transform().SetLocalPosition({x, 1, 0.6f});
        // Bullets fly along their right axis, so the muzzle is turned to send them along +z,
        // towards the zombie in the open.
        muzzle.transform().SetLocalRotation(FacingPlusZ());
        auto& flash = muzzle.AddComponent<engine::ParticleSystem>();
        // Must not play by itself, or playCount() would no longer equal the number of shots from
        // this muzzle.
        flash.playOnAwake = false;
        flash.loop = false;
        turret.bulletsSpawns.emplace_back(flash);
    }
    turret.bulletTemplate = &bulletTemplate;
    // One bit per layer: the zombie layer, and layer 0, whose bit is 1.
    turret.maskAimSurvivors = (1 << kZombieLayer) | 1;
    // No scatter, so the shots keep to the line of the target.
    turret.spread = 0;
    turret.damage = 12;
    object.SetActive(true);

    scene.Step(3);
    // Three steps are enough to choose the target, face it and fire once, but not to fire again.
    EXPECT_EQ(turret.targetZombie.get(), &open.transform());
    EXPECT_TRUE(turret.isLookAtTarget);
    EXPECT_EQ(turret.currentSpawnNum, 1) << "one shot, the next from the second muzzle";
    EXPECT_EQ(turret.bulletsSpawns[0]->playCount(), 1);
    scene.StepSeconds(1.0);
    EXPECT_GE(Lost(open), 24);
    // Only whole hits of 12 may add up to the loss; any other damage would leave a remainder.
    EXPECT_EQ(static_cast<int>(Lost(open)) % 12, 0);
    EXPECT_GE(turret.bulletsSpawns[1]->playCount(), 1);
}

}  // namespace
