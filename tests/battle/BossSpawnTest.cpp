// Boss placement: the grid over the visible ground, obstacles near a cell or in the line of sight,
// the minimum distance from the manager, a camera that sees no ground, and the arrival effect.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BossSpawnManager.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "tests/support/TestScene.h"

namespace {

using engine::Vector3;
using engine::test::TestScene;

constexpr int kGround = BossSpawnManager::kGroundLayer;
constexpr int kObstacle = BossSpawnManager::kObstacleLayerB;

class BossSpawnTest : public ::testing::Test {
protected:
    // A camera 20 units above the origin looking straight down, 60 degrees wide both ways: it sees
    // the ground from (-a, -a) to (a, a).
    static constexpr float kHeight = 20;
    const float a = kHeight * std::tan(30.0f * 3.14159265f / 180.0f);
    const float d = 2 * a * std::sqrt(2.0f);  // the corner-to-corner distance sizes both axes

    BossSpawnTest() {
        engine::GameObject& eye = engine::GameObject::Create("Camera");
        eye.transform().SetPosition({0, kHeight, 0});
        eye.transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
        camera = &eye.AddComponent<engine::Camera>();
        camera->SetAspect(1);
        manager = &scene.Make<BossSpawnManager>("Boss placement");
        manager->cam = camera;
        scene.Step();
    }

    // The candidate of grid cell (column fraction, row fraction).
    Vector3 Cell(float x, float z) const { return {-a + d * x, 0, -a + d * z}; }

    engine::LogCapture log;
    TestScene scene;
    engine::Camera* camera = nullptr;
    BossSpawnManager* manager = nullptr;
};

void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST_F(BossSpawnTest, TakesTheFirstFreeVisibleCellRowByRow) {
    scene.Ground({}, {200, 200}, kGround);
    Vector3 spot;
    ASSERT_TRUE(manager->GetSpawnPosition(spot));
    ExpectNear(manager->viewportPoints[0][0], {-a, 0, -a});
    ExpectNear(manager->viewportPoints[1][1], {a, 0, a});
    ExpectNear(spot, Cell(0, 0.65f));

    // An obstacle within half a unit of the first cell (trigger volumes count) moves it one column on.
    engine::test::BodySpec crate;
    crate.position = Cell(0, 0.65f) + Vector3{-0.6f, 0.5f, 0};
    crate.motion = engine::test::Motion::Static;
    crate.trigger = true;
    crate.layer = kObstacle;
    scene.Body(crate);
    ASSERT_TRUE(manager->GetSpawnPosition(spot));
    ExpectNear(spot, Cell(0.05f, 0.65f));
}

TEST_F(BossSpawnTest, CellsOutOfSightOrTooNearAreSkipped) {
    scene.Ground({}, {200, 200}, kGround);
    // A wall across the whole upper half hides every row from 0.65 to 0.50; the 0.05 row is below the
    // manager and in sight. Its first cell lies far enough away.
    scene.Wall({0, 0, 2}, {200, 3, 1}, BossSpawnManager::kObstacleLayerDefault);
    Vector3 spot;
    ASSERT_TRUE(manager->GetSpawnPosition(spot));
    ExpectNear(spot, Cell(0, 0.05f));

    // The manager standing on that cell makes it and its neighbour too near (within 2.5 units).
    manager->transform().SetPosition(Cell(0.025f, 0.05f));
    ASSERT_TRUE(manager->GetSpawnPosition(spot));
    EXPECT_GT(Vector3::Distance(spot, manager->transform().position()), 2.5f);
    EXPECT_NEAR(spot.z, Cell(0, 0.05f).z, 1e-3f);
    EXPECT_GT(spot.x, Cell(0.05f, 0).x + 1e-3f);
}

TEST_F(BossSpawnTest, GroundOutOfViewGivesTheZeroVector) {
    scene.Ground({}, {200, 200}, /*layer=*/3);  // not on the ground layer
    Vector3 spot{1, 2, 3};
    EXPECT_FALSE(manager->GetSpawnPosition(spot)) << "every cell collapses onto the manager";
    EXPECT_EQ(spot, Vector3{});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant find Ground"));
}

TEST_F(BossSpawnTest, ArrivalEffectLastsThreeSecondsAndTestModeShowsSpots) {
    scene.Ground({}, {200, 200}, kGround);
    engine::GameObject& fx = engine::Templates::Create("test/BossArrival");
    fx.tag = "BossArrival";
    manager->bossSpawnFxTemplate = &fx;
    manager->SpawnFx({4, 0, 5});
    scene.Step();
    auto shown = [] { return engine::GameObject::FindGameObjectsWithTag("BossArrival").size(); };
    EXPECT_EQ(shown(), 1u);
    scene.StepSeconds(3.1);
    EXPECT_EQ(shown(), 0u);

    engine::GameObject& object = engine::GameObject::Create("Test placement");
    object.SetActive(false);
    BossSpawnManager& test = object.AddComponent<BossSpawnManager>();
    test.cam = camera;
    test.bossSpawnFxTemplate = &fx;
    test.testMode = true;
    object.SetActive(true);
    scene.StepSeconds(1.1);  // searches at 0, 0.5 and 1 s
    EXPECT_EQ(shown(), 3u);
}

}  // namespace
