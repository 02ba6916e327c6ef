// The navigation back-end on its own: baking, sampling, agents walking.
#include "engine/NavWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A 40 x 40 floor with a wall across the middle (x from -10 to 10 at z = 0).
NavGeometry FloorWithWall() {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {}, {20, 0.5f, 20}, true);
    g.AddBox({0, 1.5f, 0}, {}, {10, 1.5f, 0.5f}, false);
    return g;
}

void Walk(NavWorld& nav, int frames) {
    for (int i = 0; i < frames; ++i) nav.Update(1.0f / 60.0f);
}

TEST(NavWorldTest, AgentWalksAroundWall) {
    NavWorld nav;
    ASSERT_TRUE(nav.Build(FloorWithWall(), {}));
    auto id = nav.AddAgent({0, 0, -5}, {});
    ASSERT_TRUE(nav.IsOnMesh(id));
    ASSERT_TRUE(nav.SetDestination(id, {0, 0, 5}));
    float maxAbsX = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        nav.Update(1.0f / 60.0f);
        maxAbsX = std::max(maxAbsX, std::fabs(nav.Position(id).x));
    }
    EXPECT_LT(Vector3::Distance(nav.Position(id), {0, 0, 5}), 0.3f);
    EXPECT_GT(maxAbsX, 10.0f);  // it went round an end of the wall
    EXPECT_LT(nav.RemainingDistance(id), 0.3f);
}

TEST(NavWorldTest, StoppedAgentStaysAndResumes) {
    NavWorld nav;
    ASSERT_TRUE(nav.Build(FloorWithWall(), {}));
    auto id = nav.AddAgent({-15, 0, -15}, {});
    nav.SetDestination(id, {15, 0, -15});
    Walk(nav, 30);
    nav.SetStopped(id, true);
    Vector3 held = nav.Position(id);
    Walk(nav, 120);
    EXPECT_LT(Vector3::Distance(nav.Position(id), held), 1e-3f);
    nav.SetStopped(id, false);
    Walk(nav, 60 * 15);
    EXPECT_LT(Vector3::Distance(nav.Position(id), {15, 0, -15}), 0.3f);
}

TEST(NavWorldTest, SamplePositionAndPaths) {
    NavWorld nav;
    ASSERT_TRUE(nav.Build(FloorWithWall(), {}));
    auto on = nav.SamplePosition({3, 1, 7}, 2.0f);
    ASSERT_TRUE(on);
    EXPECT_NEAR(on->x, 3, 0.05f);
    EXPECT_NEAR(on->z, 7, 0.05f);
    EXPECT_NEAR(on->y, 0, 0.25f);
    EXPECT_FALSE(nav.SamplePosition({0, 10, 0}, 2.0f));  // the wall's top is no floor
    EXPECT_FALSE(nav.SamplePosition({100, 0, 0}, 2.0f));
    auto path = nav.FindPath({0, 0, -5}, {0, 0, 5});
    ASSERT_GE(path.size(), 3u);
}

TEST(NavWorldTest, WorldSizedMeshJoinsItsTiles) {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {}, {100, 0.5f, 100}, true);
    for (int i = 0; i < 40; ++i) {
        float x = -90.0f + (i % 8) * 25.0f, z = -80.0f + (i / 8) * 35.0f;
        g.AddBox({x, 1.5f, z}, Quaternion::Euler(0, i * 17.0f, 0), {3, 1.5f, 1}, false);
    }
    NavWorld nav;
    ASSERT_TRUE(nav.Build(g, {}));
    EXPECT_GT(nav.TileCount(), 100);
    // Corner to corner crosses a dozen tile seams.
    auto path = nav.FindPath({-98, 0, -98}, {98, 0, 98});
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().x, 98, 0.1f);
    EXPECT_NEAR(path.back().z, 98, 0.1f);
}

}  // namespace
}  // namespace engine
