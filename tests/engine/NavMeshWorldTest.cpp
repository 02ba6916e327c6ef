// The navigation back-end on its own: what the bake makes of its triangles.
#include "engine/NavWorld.h"

#include "engine/Log.h"

#include <vector>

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

TEST(NavWorldTest, UnwalkableSolidsBlockButAreNoFloor) {
    NavWorld nav;
    ASSERT_TRUE(nav.Build(FloorWithWall(), {}));
    EXPECT_FALSE(nav.SamplePosition({0, 3.2f, 0}, 1.0f));  // on the wall's top
    EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 0.4f));     // inside its footprint
    EXPECT_GE(nav.FindPath({0, 0, -5}, {0, 0, 5}).size(), 3u);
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

TEST(NavWorldTest, TileRebuiltInStagesMatchesOneBuiltAtOnceWhileOthersWalk) {
    NavGeometry open, walled;
    open.AddBox({0, -0.5f, 0}, {}, {40, 0.5f, 40}, true);
    open.AddBox({-35, 1.5f, 35}, {}, {1, 1.5f, 1}, false);  // the bake reaches up as far as the wall
    walled = open;
    walled.AddBox({-20, 1.5f, -20}, {}, {6, 1.5f, 0.5f}, false);
    NavWorld atOnce, staged;
    ASSERT_TRUE(atOnce.Build(open, {}));
    ASSERT_TRUE(staged.Build(open, {}));
    ASSERT_TRUE(atOnce.Regrid(walled, {}));
    ASSERT_TRUE(staged.Regrid(walled, {}));
    const std::vector<int> tiles = staged.TilesTouching({-26, 0, -20.5f}, {-14, 3, -19.5f});
    ASSERT_FALSE(tiles.empty());
    // A walker far from the wall, and a path through the changing tiles.
    NavWorld::AgentId walker = staged.AddAgent({30, 0, 30}, {});
    ASSERT_TRUE(staged.SetDestination(walker, {30, 0, -30}));
    const Vector3 across[2] = {{-20, 0, -25}, {-20, 0, -15}};
    const std::size_t openCorners = staged.FindPath(across[0], across[1]).size();
    for (int tile : tiles) {
        atOnce.RebuildTile(tile);
        ASSERT_TRUE(staged.BeginTileRebuild(tile));
        int frames = 0;
        for (; !staged.StepTileRebuild(); ++frames) {
            const Vector3 before = staged.Position(walker);
            staged.Update(0.1f);
            EXPECT_GT(Vector3::Distance(staged.Position(walker), before), 0.05f) << "frame " << frames;
        }
        EXPECT_GE(frames, 5) << "tile " << tile;
        EXPECT_FALSE(staged.RebuildingTile());
    }
    EXPECT_EQ(staged.Save(), atOnce.Save());
    EXPECT_GT(staged.FindPath(across[0], across[1]).size(), openCorners);  // round the new wall

    // A change of scenery mid-rebuild drops the rebuild: it was cut from the old triangles.
    ASSERT_TRUE(staged.BeginTileRebuild(tiles.front()));
    EXPECT_FALSE(staged.StepTileRebuild());
    ASSERT_TRUE(staged.Regrid(open, {}));
    EXPECT_FALSE(staged.RebuildingTile());
    EXPECT_TRUE(staged.StepTileRebuild());
    EXPECT_FALSE(staged.BeginTileRebuild(-1));
    EXPECT_EQ(staged.Save(), atOnce.Save());
}

TEST(NavWorldTest, DestinationsAreLookedUpOnTheCurrentMesh) {
    // Agents chasing one point share its look-up; a rebake in between must not hand out the old one.
    NavGeometry low, high;
    low.AddBox({0, -0.5f, 0}, {}, {20, 0.5f, 20}, true);
    high.AddBox({0, 1.5f, 0}, {}, {20, 0.5f, 20}, true);
    NavWorld nav;
    ASSERT_TRUE(nav.Build(low, {}));
    NavWorld::AgentId first = nav.AddAgent({-5, 0, -5}, {});
    NavWorld::AgentId second = nav.AddAgent({-5, 0, 5}, {});
    const Vector3 target{5, 1, 0};
    ASSERT_TRUE(nav.SetDestination(first, target));
    ASSERT_TRUE(nav.Build(high, {}));
    nav.RemoveAgent(first);  // out of the way of the second
    ASSERT_TRUE(nav.SetDestination(second, target));
    for (int i = 0; i < 20 * 10 && nav.RemainingDistance(second) > 0.1f; ++i) nav.Update(0.05f);
    EXPECT_NEAR(nav.Position(second).x, 5.0f, 0.2f);
    EXPECT_NEAR(nav.Position(second).y, 2.0f, 0.25f);
    EXPECT_LT(nav.RemainingDistance(second), 0.2f);
}

TEST(NavWorldTest, DestinationNudgedBetweenStepsLeadsToItsLastPlace) {
    // A chased point moves a little several times between two crowd steps; the path follows the
    // last of them, and forgetting the destination drops a nudge not yet followed.
    NavWorld nav;
    ASSERT_TRUE(nav.Build(FloorWithWall(), {}));
    NavWorld::AgentId chaser = nav.AddAgent({-5, 0, -5}, {});
    NavWorld::AgentId quitter = nav.AddAgent({-5, 0, 5}, {});
    ASSERT_TRUE(nav.SetDestination(chaser, {0, 0, -5}));
    ASSERT_TRUE(nav.SetDestination(quitter, {5, 0, 5}));
    nav.Update(0.05f);
    for (float x : {0.4f, 0.8f, 1.2f, 1.6f}) ASSERT_TRUE(nav.SetDestination(chaser, {x, 0, -5}));
    ASSERT_TRUE(nav.SetDestination(quitter, {5.5f, 0, 5}));
    nav.ResetPath(quitter);
    const Vector3 quitAt = nav.Position(quitter);
    for (int i = 0; i < 20 * 10 && nav.RemainingDistance(chaser) > 0.1f; ++i) nav.Update(0.05f);
    EXPECT_NEAR(nav.Position(chaser).x, 1.6f, 0.2f);
    EXPECT_NEAR(nav.Position(chaser).z, -5.0f, 0.2f);
    EXPECT_FALSE(nav.HasDestination(quitter));
    EXPECT_LT(Vector3::Distance(nav.Position(quitter), quitAt), 0.5f);
}

TEST(NavWorldTest, SceneryOutOfAllProportionIsRefusedWithAWarning) {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {}, {1e6f, 0.5f, 10}, true);
    LogCapture log;
    NavWorld nav;
    EXPECT_FALSE(nav.Build(g, {}));
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not baked"));
}

}  // namespace
}  // namespace engine
