/*
 * Steps a world by hand in fixed frames and checks when a particle effect counts as emitting,
 * playing, alive or stopped, and how long a trail keeps its points. A World has to exist before
 * objects are created, so the fixture holds one and the trail test makes its own. Time adds up
 * across the Run calls of a test, so each expectation depends on the runs before it.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.05;

class ParticleSystemTest : public ::testing::Test {
protected:
    // The component is added before its fields are set, so an effect that plays when enabled is
    // already playing when they change. They are in place before the first step.
    ParticleSystem& Make(float duration, bool loop, float lifetime) {
        auto& ps = GameObject::Create("Burst").AddComponent<ParticleSystem>();
        ps.duration = duration;
        ps.loop = loop;
        ps.startLifetime = lifetime;
        return ps;
    }
    void Run(double seconds) {
        // The slack absorbs rounding in the summed time: if ten frames of 0.05 add up to just
        // under 0.5, Run(0.5) still stops at ten.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
    }
    World world;
};

TEST_F(ParticleSystemTest, AOneShotStopsByItselfOnceItsParticlesAreGone) {
    ParticleSystem& ps = Make(1.0f, false, 0.5f);
    EXPECT_TRUE(ps.isPlaying());  // plays when enabled by default
    EXPECT_EQ(ps.playCount(), 1);
    // Emission lasts 1 s and a particle 0.5 s, so the last one is gone by 1.5 s. The checks fall
    // at 0.9, 1.1 and 1.6 s.
    Run(0.9);
    EXPECT_TRUE(ps.isEmitting());
    Run(0.2);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // the last particles are still flying
    Run(0.5);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isStopped());

    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.playCount(), 2);

    ParticleSystem& looping = Make(1.0f, true, 0.5f);
    Run(10);
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_LE(looping.time(), 1.0f);
}

TEST_F(ParticleSystemTest, StopEndsPlayingAtOnceWhileParticlesFadeOut) {
    ParticleSystem& ps = Make(5.0f, true, 1.0f);
    auto& child = GameObject::Create("Sparks").AddComponent<ParticleSystem>();
    // Parenting is what lets the Stop call on the parent end the child's playing as well.
    child.transform().SetParent(&ps.transform());
    Run(0.5);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    EXPECT_TRUE(ps.IsAlive());
    // Between Stop and the death of the last particle the effect is neither playing nor stopped.
    EXPECT_FALSE(ps.isStopped());
    Run(1.05);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_TRUE(ps.isStopped());

    // Paused game time holds an effect in place unless it runs on real time.
    ps.Play();
    Time::SetTimeScale(0);
    float before = ps.time();
    ps.useUnscaledTime = false;
    Run(1);
    EXPECT_FLOAT_EQ(ps.time(), before);
    ps.useUnscaledTime = true;
    Run(1);
    // The runs in this test total 3.55 s, less than the duration of 5, so the loop cannot wrap and
    // make the time smaller.
    EXPECT_GT(ps.time(), before);
    Time::SetTimeScale(1);

    // Stopping with clear leaves nothing alive; deactivating the object ends the effect.
    ps.Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps.IsAlive());
    ps.Play();
    ps.gameObject().SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
    // Without this, switching the object on again could start the effect anew.
    ps.playOnAwake = false;
    ps.gameObject().SetActive(true);
    EXPECT_FALSE(ps.isPlaying());
}

}  // namespace

#include "engine/TrailRenderer.h"

namespace {

TEST(TrailRenderer, KeepsThePointsOfItsTimeWhileEmitting) {
    World world;
    auto& trail = GameObject::Create("Thrown").AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    // A frame of 0.125 s sums without rounding, so the point exactly 0.5 s old is kept: four
    // intervals, five points, x from 5 to 9.
    for (int i = 0; i < 10; ++i) {  // 1 unit per frame of 0.125 s
        trail.transform().SetPosition({static_cast<float>(i), 0, 0});
        world.Step(0.125);
    }
    ASSERT_EQ(trail.positionCount(), 5);  // the points of the last 0.5 s, both ends included
    EXPECT_EQ(trail.GetPosition(0), (Vector3{5, 0, 0}));
    EXPECT_EQ(trail.GetPosition(4), (Vector3{9, 0, 0}));
    trail.emitting = false;
    // Five frames are 0.625 s, longer than the trail's 0.5 s, so even the newest point expires.
    for (int i = 0; i < 5; ++i) world.Step(0.125);
    EXPECT_EQ(trail.positionCount(), 0);
    trail.emitting = true;
    world.Step(0.125);
    trail.Clear();
    EXPECT_EQ(trail.positionCount(), 0);
}

}  // namespace
