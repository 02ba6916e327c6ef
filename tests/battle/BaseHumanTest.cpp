// The fighters' common base: damage intake with its health bar and hit effect, and body turning.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BaseHuman.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "tests/support/TestScene.h"

using namespace engine;

namespace {

// Make builds a fighter whose own yaw can differ from zero, which lets the tests tell the body's
// world rotation from the fighter's. Time moves only when a test steps `scene`.
class Fighter : public ::testing::Test {
protected:
    // A fighter with a body child, a health bar child and a hit effect, woken with `health`.
    BaseHuman& Make(float health = 100, float yaw = 0) {
        GameObject& object = GameObject::Create("Fighter");
        // Kept inactive until the body, bar, effect and health are all assigned, so the fighter
        // wakes fully wired.
        object.SetActive(false);
        object.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        // A kinematic body is not moved by gravity or contacts, so any turning seen in the tests
        // comes from the fighter's own code.
        object.AddComponent<Rigidbody>().SetKinematic(true);
        auto& fighter = object.AddComponent<BaseHuman>();
        GameObject& body = GameObject::Create("Body");
        body.transform().SetParent(&object.transform(), false);
        GameObject& bar = GameObject::Create("Bar");
        bar.transform().SetParent(&object.transform(), false);
        // The y and z scales differ from 1 on purpose: a health update that wrote the whole scale
        // would then be noticed.
        bar.transform().SetLocalScale({1, 0.2f, 0.3f});
        GameObject& fx = GameObject::Create("HitFx");
        fx.transform().SetParent(&object.transform(), false);
        auto& effect = fx.AddComponent<ParticleSystem>();
        // With no automatic start, isPlaying can become true only through a hit.
        effect.playOnAwake = false;
        effect.loop = false;
        effect.duration = 0.2f;
        effect.startLifetime = 0.1f;
        fighter.body = &body.transform();
        fighter.healthBar = &bar.transform();
        fighter.takeDamageFx = &effect;
        // The health held at waking counts as the full health for the bar: woken with 200 and hit
        // for 50, the bar shows 150 / 200 = 0.75.
        fighter.countHealth = health;
        object.SetActive(true);
        return fighter;
    }

    static float BodyYaw(const BaseHuman& f) { return f.body->eulerAngles().y; }
    static GameObject& Marker(Vector3 at) {
        GameObject& o = GameObject::Create("Marker");
        o.transform().SetPosition(at);
        return o;
    }

    test::TestScene scene;
};

TEST_F(Fighter, DamageShowsTheBarForTwoSecondsAfterTheLastHit) {
    BaseHuman& f = Make(200);
    EXPECT_FALSE(f.healthBar->gameObject().activeSelf()) << "hidden when created";

    EXPECT_FLOAT_EQ(f.TakeDamage(50), 150);
    EXPECT_TRUE(f.healthBar->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(f.healthBar->localScale().x, 0.75f);
    EXPECT_FLOAT_EQ(f.healthBar->localScale().y, 0.2f) << "only x shows the health";
    EXPECT_FLOAT_EQ(f.healthBar->localScale().z, 0.3f);

    // The second hit falls at 1.5 s. At 3.0 s only 1.5 s have passed since it, so the bar is still
    // up, though the first hit is 3 s old. At 3.6 s the gap is 2.1 s and the bar is gone.
    scene.StepSeconds(1.5);
    f.TakeDamage(50);  // postpones the hiding
    scene.StepSeconds(1.5);
    EXPECT_TRUE(f.healthBar->gameObject().activeSelf());
    scene.StepSeconds(0.6);
    EXPECT_FALSE(f.healthBar->gameObject().activeSelf());
}

TEST_F(Fighter, NegativeDamageHealsUnclampedAndTheDeadTakeNothing) {
    BaseHuman& f = Make(100);
    EXPECT_FLOAT_EQ(f.TakeDamage(-30), 130) << "healing is not capped at the full health";
    // 130 of a full 100 gives 1.3, so the bar may grow longer than its full size.
    EXPECT_FLOAT_EQ(f.healthBar->localScale().x, 1.3f);
    EXPECT_FALSE(f.takeDamageFx->isPlaying()) << "a heal is no hit";

    EXPECT_FLOAT_EQ(f.TakeDamage(200), -70) << "no clamping at zero either";
    EXPECT_TRUE(f.takeDamageFx->isPlaying());
    // Once health is at or below zero, TakeDamage returns it unchanged for hits and heals alike,
    // so -70 stays.
    EXPECT_FLOAT_EQ(f.TakeDamage(10), -70);
    EXPECT_FLOAT_EQ(f.TakeDamage(-500), -70) << "the dead are not healed";
}

TEST_F(Fighter, BodyCoversHalfTheRemainingTurnEachFrame) {
    struct Case {
        const char* what;
        float fighterYaw;
        Vector3 target;
        float afterOneFrame;  // body yaw, world
        float settled;
    };
    // Yaw 0 looks along +z and 90 along +x. In the second case the target lies at 225, which is
    // -135 by the shorter way, so half the turn ends at -67.5, or 292.5. In the third the body
    // starts at 90 and must reach 0, passing 45.
    const Case cases[] = {
        {"target to the right", 0, {10, 0, 0}, 45, 90},
        {"the shorter arc, round the back", 0, {-10, 0, -10}, 360 - 67.5f, 225},
        {"a turned fighter aims in world terms", 90, {0, 0, 10}, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseHuman& f = Make(100, c.fighterYaw);
        f.body->SetRotation(Quaternion::Euler(0, c.fighterYaw, 0));
        f.targetRotation = &Marker(c.target).transform();
        scene.Step(1);
        // DeltaAngle compares round the circle, so 359.999 and 0 count as almost equal.
        EXPECT_NEAR(Mathf::DeltaAngle(BodyYaw(f), c.afterOneFrame), 0, 0.01f);
        EXPECT_FALSE(f.isLookAtTarget);
        // Halving never quite reaches the target, but after 17 frames in all the largest turn, 135
        // degrees, has about 0.001 left. That is within the tolerance, and near enough for
        // isLookAtTarget.
        scene.Step(16);
        EXPECT_NEAR(Mathf::DeltaAngle(BodyYaw(f), c.settled), 0, 0.01f);
        EXPECT_TRUE(f.isLookAtTarget);
        EXPECT_NEAR(Mathf::DeltaAngle(f.transform().eulerAngles().y, c.fighterYaw), 0, 0.01f)
            << "the fighter keeps its own rotation";
    }
}

TEST_F(Fighter, StandingStillFacesAwayFromItsMovePoint) {
    BaseHuman& f = Make();
    Transform& point = Marker({0, 0, 10}).transform();
    f.targetMove = &point;
    // The same transform serves as move point and rotation target, and this is what flips the
    // facing: the point lies at yaw 0, so the body settles at 180.
    f.targetRotation = &point;
    scene.Step(20);
    EXPECT_NEAR(Mathf::DeltaAngle(BodyYaw(f), 180), 0, 0.01f);

    f.targetMove = &Marker({5, 0, 5}).transform();  // another move point: faces the target again
    scene.Step(20);
    EXPECT_NEAR(Mathf::DeltaAngle(BodyYaw(f), 0), 0, 0.01f);
}

TEST_F(Fighter, WithoutATargetNothingTurnsAndNothingIsFaced) {
    BaseHuman& f = Make();
    f.targetRotation = &Marker({10, 0, 0}).transform();
    scene.Step(20);
    ASSERT_TRUE(f.isLookAtTarget);
    f.targetRotation = nullptr;
    // One frame is enough to clear isLookAtTarget, while the body keeps the yaw of 90 it had
    // reached.
    scene.Step(1);
    EXPECT_FALSE(f.isLookAtTarget);
    EXPECT_NEAR(Mathf::DeltaAngle(BodyYaw(f), 90), 0, 0.01f);
}

}  // namespace
