// Navigation through the components: agents on a baked mesh, stopping, crowding, leaps and rebakes.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/NavMeshAgent.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "tests/support/TestScene.h"

using namespace engine;
using namespace engine::test;

namespace {

// Measures on the ground plane only, so the small height error the tests allow an agent (0.25)
// never counts against arrival.
float Flat(Vector3 a, Vector3 b) {
    return Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

// A floor with a wall across the middle, from x = -8 to 8 at z = 0.
struct WalledScene {
    TestScene scene;
    // Points at an object of the scene; RemovedWallIsRebakedAway destroys it through this pointer
    // and must not use it afterwards.
    GameObject* wall;
    WalledScene() {
        scene.Ground();
        wall = &scene.Wall({0, 0, 0}, {16, 3, 1});
    }
};

TEST(NavMeshTest, AgentWalksAroundWallToDestination) {
    WalledScene s;
    GameObject& zombie = s.scene.Agent({0, 0, -5});
    auto* agent = zombie.GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    float widest = 0;
    bool arrived = s.scene.StepUntil(
        [&] {
            // The condition doubles as a probe: it records the largest sideways distance while the
            // scene steps. A straight walk would keep x at 0, so the widest value shows the
            // detour.
            widest = std::max(widest, std::fabs(zombie.transform().position().x));
            return Flat(zombie.transform().position(), {0, 0, 5}) < 0.2f;
        },
        20);
    EXPECT_TRUE(arrived);
    EXPECT_GT(widest, 8.0f);  // round an end of the wall, never through it
    EXPECT_NEAR(zombie.transform().position().y, 0.0f, 0.25f);
    // Arrival counts from 0.2 away, when the agent may still be moving; the extra half second lets
    // it settle before its speed is checked.
    s.scene.StepSeconds(0.5);
    EXPECT_LT(agent->remainingDistance(), 0.2f);
    EXPECT_LT(agent->velocity().magnitude(), 0.1f);
}

TEST(NavMeshTest, WalkingAgentMovesEvenlyEveryFrame) {
    // The crowd steps at its own rate; the transform must not stand still between steps nor leap at them.
    TestScene scene;
    scene.Ground();
    GameObject& zombie = scene.Agent({0, 0, -20}, 3.5f);
    zombie.GetComponent<NavMeshAgent>()->SetDestination({0, 0, 20});
    // Two seconds at 3.5 cover at most 7 of the 40 units, so the measured frames lie well before
    // the agent brakes for its goal.
    scene.StepSeconds(2);  // up to speed
    const float perFrame = 3.5f * static_cast<float>(TestScene::kFrame);
    Vector3 last = zombie.transform().position();
    for (int i = 0; i < 30; ++i) {
        scene.Step();
        const float moved = Flat(zombie.transform().position(), last);
        // The band is 20 percent either way: a frame without movement falls below it, and a frame
        // that catches up on several falls above it.
        EXPECT_NEAR(moved, perFrame, 0.2f * perFrame) << "frame " << i;
        last = zombie.transform().position();
    }
}

TEST(NavMeshTest, StoppedAgentStaysPutAndResumes) {
    WalledScene s;
    GameObject& zombie = s.scene.Agent({-10, 0, -10});
    auto* agent = zombie.GetComponent<NavMeshAgent>();
    agent->SetDestination({10, 0, -10});
    s.scene.StepSeconds(1);
    agent->isStopped = true;
    // One step lets the stop take effect before the reference position is read; drift is measured
    // from there.
    s.scene.Step();
    Vector3 held = zombie.transform().position();
    s.scene.StepSeconds(2);
    EXPECT_LT(Vector3::Distance(zombie.transform().position(), held), 1e-3f);
    // Stopping must keep the path, because the agent is expected to walk on below without a second
    // SetDestination.
    EXPECT_TRUE(agent->hasPath());
    agent->isStopped = false;
    EXPECT_TRUE(s.scene.StepUntil(
        [&] {
            return Flat(zombie.transform().position(), {10, 0, -10}) < 0.2f;
        },
        10));
}

TEST(NavMeshTest, StoppingDistanceHaltsShortOfTheDestination) {
    WalledScene s;
    GameObject& zombie = s.scene.Agent({-10, 0, -10});
    auto* agent = zombie.GetComponent<NavMeshAgent>();
    agent->stoppingDistance = 3.0f;
    agent->SetDestination({10, 0, -10});
    s.scene.StepSeconds(10);
    float left = Flat(zombie.transform().position(), {10, 0, -10});
    EXPECT_GT(left, 2.5f);
    EXPECT_LT(left, 3.5f);
    // The target walking off takes the agent along again.
    agent->SetDestination({10, 0, -20});
    s.scene.StepSeconds(5);
    EXPECT_LT(Flat(zombie.transform().position(), {10, 0, -20}), 3.5f);
}

TEST(NavMeshTest, AgentsSteerAroundEachOther) {
    TestScene scene;
    scene.Ground();
    GameObject& a = scene.Agent({-8, 0, 0}, 3.5f, 0.5f, "a");
    GameObject& b = scene.Agent({8, 0, 0}, 3.5f, 0.5f, "b");
    // Both walk the same line in opposite directions, so without avoidance their distance would
    // shrink to about 0 halfway.
    a.GetComponent<NavMeshAgent>()->SetDestination({8, 0, 0});
    b.GetComponent<NavMeshAgent>()->SetDestination({-8, 0, 0});
    float closest = 1e9f;
    scene.StepUntil(
        [&] {
            // Sampled before the arrival test, so the closest approach is kept up to the last
            // check.
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return Flat(a.transform().position(), {8, 0, 0}) < 0.3f &&
                   Flat(b.transform().position(), {-8, 0, 0}) < 0.3f;
        },
        15);
    EXPECT_GT(closest, 0.8f);  // two radii of 0.5, give or take the crowd's slack
    // The result of StepUntil is dropped above; after a timeout these two checks tell which agent
    // failed to arrive.
    EXPECT_LT(Flat(a.transform().position(), {8, 0, 0}), 0.3f);
    EXPECT_LT(Flat(b.transform().position(), {-8, 0, 0}), 0.3f);
}

TEST(NavMeshTest, AgentMovedByHandStaysWherePutThatFrame) {
    TestScene scene;
    scene.Ground();
    GameObject& zombie = scene.Agent({0, 0, 0});
    auto* agent = zombie.GetComponent<NavMeshAgent>();
    agent->SetDestination({0, 0, 20});
    scene.StepSeconds(0.5);
    // A leap: the transform is placed in the air every frame, and the agent follows below.
    for (int i = 0; i < 30; ++i) {
        Vector3 p{5, 2, float(i) * 0.1f};
        zombie.transform().SetPosition(p);
        scene.Step();
        // Compared exactly: the agent must not write its own position over one set by hand in the
        // same frame, not even with a small correction.
        EXPECT_EQ(zombie.transform().position(), p);
    }
    // With nobody placing the transform any more, the agent takes it over again: height drops from
    // 2 to the floor while x stays near 5, where the leap ended.
    scene.StepSeconds(0.2);
    EXPECT_NEAR(zombie.transform().position().y, 0.0f, 0.25f);
    EXPECT_NEAR(zombie.transform().position().x, 5.0f, 0.3f);
    // No new SetDestination is made after the leap, so the goal given at the start must have
    // survived it.
    EXPECT_TRUE(scene.StepUntil([&] { return Flat(zombie.transform().position(), {0, 0, 20}) < 0.3f; }, 15));
}

TEST(NavMeshTest, SamplePositionFindsTheFloorNearby) {
    WalledScene s;
    NavMeshHit hit;
    // The point is 1 above the floor and the search radius is 2; the answer should lie straight
    // below, with x and z unchanged.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, 6}, hit, 2.0f));
    EXPECT_NEAR(hit.position.x, 3.0f, 0.05f);
    EXPECT_NEAR(hit.position.z, 6.0f, 0.05f);
    // The same hit object is passed again, so a failed search has to leave its flag false whatever
    // the earlier call wrote.
    EXPECT_FALSE(NavMesh::SamplePosition({100, 0, 0}, hit, 2.0f));
    EXPECT_FALSE(hit.hit);
}

TEST(NavMeshTest, RemovedWallIsRebakedAway) {
    WalledScene s;
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    // A straight path has two corners, start and goal; more than two means it bends round the
    // wall.
    EXPECT_GT(corners.size(), 2u);
    Destroy(*s.wall);
    s.scene.StepSeconds(1.5);  // rebakes of changed scenery wait up to a second
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_EQ(corners.size(), 2u);  // a straight walk now
}

TEST(NavMeshTest, LoadingAndUnloadingAWorldSceneRebakesAtOnce) {
    TestScene scene;
    scene.Ground();
    // The callback holds the local scene by reference, so "Walled" must not be loaded after this
    // test has returned.
    SceneManager::RegisterScene("Walled", [&](Scene&) { scene.Wall({0, 0, 0}, {16, 3, 1}); });
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    // The baseline of two corners before loading ties the bend found later to the loaded wall.
    EXPECT_EQ(corners.size(), 2u);
    SceneManager::LoadScene("Walled", LoadSceneMode::Additive);
    scene.Step(2);  // no waiting out the rebake interval: a scene change bakes at once
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_GT(corners.size(), 2u);
    SceneManager::UnloadSceneAsync("Walled");
    scene.Step(2);
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_EQ(corners.size(), 2u);
}

TEST(NavMeshTest, AgentOffTheMeshWarnsAndWaits) {
    TestScene scene;
    scene.Ground();
    // Has to exist before the agent is made, since the warning may come as early as its creation.
    LogCapture log;
    GameObject& lost = scene.Agent({200, 0, 0});
    scene.Step();
    auto* agent = lost.GetComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not close enough to the navigation mesh"));
    // Warp works at once: the mesh state and the transform are checked with no step in between.
    EXPECT_TRUE(agent->Warp({1, 0, 1}));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(lost.transform().position().x, 1.0f, 0.05f);
}

}  // namespace
