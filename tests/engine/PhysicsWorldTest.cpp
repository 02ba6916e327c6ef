// The simulation back-end on its own: pairing rules, trigger phases, queries.
#include "engine/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The key is the number that contact events, ray hits and overlap results hand back, so the tests
// tell shapes apart by it.
PhysicsShape Box(uint64_t key, Vector3 half, int layer = 0, Vector3 center = {}) {
    PhysicsShape s;
    s.type = PhysicsShape::Type::Box;
    s.halfExtents = half;
    s.key = key;
    s.layer = layer;
    s.center = center;
    return s;
}

PhysicsShape Sphere(uint64_t key, float r, int layer = 0) {
    PhysicsShape s;
    s.type = PhysicsShape::Type::Sphere;
    s.radius = r;
    s.key = key;
    s.layer = layer;
    return s;
}

BodyDesc Desc(BodyKind kind, Vector3 pos, std::vector<PhysicsShape> shapes, bool trigger = false,
              int layer = 0) {
    BodyDesc d;
    d.kind = kind;
    d.position = pos;
    d.shapes = std::move(shapes);
    d.isTrigger = trigger;
    d.layer = layer;
    return d;
}

TEST(PhysicsWorldTest, DynamicBoxRestsOnStaticGround) {
    PhysicsWorld w;
    // Centre -0.5 plus half height 0.5 puts the top of the ground at y = 0, so a box with half
    // height 0.5 comes to rest at y = 0.5.
    w.CreateBody(Desc(BodyKind::Static, {0, -0.5f, 0}, {Box(1, {10, 0.5f, 10})}));
    auto box = w.CreateBody(Desc(BodyKind::Dynamic, {0, 2, 0}, {Box(2, {0.5f, 0.5f, 0.5f})}));
    int enters = 0;
    for (int i = 0; i < 200; ++i) {
        w.Step(0.02f);
        // The list covers the latest step only, so it is read after each one; a contact that lasts
        // must still count a single Enter.
        for (const auto& e : w.Events())
            if (e.phase == ContactPhase::Enter && !e.trigger) ++enters;
    }
    EXPECT_NEAR(w.Position(box).y, 0.5f, 0.05f);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(w.IsSleeping(box));
}

TEST(PhysicsWorldTest, TriggerReportsEnterStayExitInOrder) {
    PhysicsWorld w;
    w.SetGravity({});
    w.CreateBody(Desc(BodyKind::Static, {0, 0, 0}, {Box(1, {1, 1, 1})}, true));
    auto mover = w.CreateBody(Desc(BodyKind::Kinematic, {-3, 0, 0}, {Sphere(2, 0.5f)}));
    std::vector<ContactPhase> phases;
    // The ball's centre runs from x = -3 to 3 in steps of 0.1 and overlaps the box between about
    // -1.5 and 1.5 (1 + 0.5), so the run starts and ends clear and sees both Enter and Exit.
    for (int i = 0; i <= 60; ++i) {
        w.SetPose(mover, {-3.0f + i * 0.1f, 0, 0}, {});
        w.Step(0.02f);
        for (const auto& e : w.Events()) {
            EXPECT_TRUE(e.trigger);
            EXPECT_EQ(e.a, 1u);
            EXPECT_EQ(e.b, 2u);
            phases.push_back(e.phase);
        }
    }
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases.front(), ContactPhase::Enter);
    EXPECT_EQ(phases.back(), ContactPhase::Exit);
    for (size_t i = 1; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], ContactPhase::Stay);
}

TEST(PhysicsWorldTest, DestroyedBodyEndsItsPairsWithExit) {
    PhysicsWorld w;
    w.CreateBody(Desc(BodyKind::Static, {0, 0, 0}, {Box(1, {1, 1, 1})}, true));
    auto inside = w.CreateBody(Desc(BodyKind::Kinematic, {0, 0, 0}, {Sphere(2, 0.5f)}));
    w.Step(0.02f);
    ASSERT_EQ(w.Events().size(), 1u);
    w.DestroyBody(inside);
    // The Exit comes out of the step after the destruction, though one of the two bodies is gone
    // by then.
    w.Step(0.02f);
    ASSERT_EQ(w.Events().size(), 1u);
    EXPECT_EQ(w.Events()[0].phase, ContactPhase::Exit);
}

TEST(PhysicsWorldTest, RaycastFindsNearestOfMask) {
    PhysicsWorld w;
    w.CreateBody(Desc(BodyKind::Static, {0, 0, 5}, {Box(1, {1, 1, 0.5f}, 3)}, false, 3));
    w.CreateBody(Desc(BodyKind::Static, {0, 0, 10}, {Box(2, {1, 1, 0.5f}, 4)}, false, 4));
    // Bit n of the mask admits layer n: the ray passes the nearer box on layer 3 and hits the
    // other's near face at 10 - 0.5 = 9.5.
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 4, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->key, 2u);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, (1u << 3) | (1u << 4), false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->key, 1u);
    // The nearest face is at 5 - 0.5 = 4.5, past the reach of 4, so even a mask of every layer
    // finds nothing.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 4, ~0u, false));
}

TEST(PhysicsWorldTest, OverlapSphereFindsExactlyThoseInside) {
    PhysicsWorld w;
    for (int i = 0; i < 10; ++i)
        w.CreateBody(Desc(BodyKind::Static, {static_cast<float>(i), 0, 0}, {Sphere(100 + i, 0.25f)}));
    auto keys = w.OverlapSphere({0, 0, 0}, 3.0f, ~0u, false);
    // The balls at 0..3 reach into the probe; the one at 4 stays 0.75 clear of it.
    std::vector<uint64_t> expected{100, 101, 102, 103};
    // Vectors compare element by element, so the keys must also come back in ascending order.
    EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace engine
