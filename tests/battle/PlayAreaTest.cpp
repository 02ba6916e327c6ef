// Fighters never leave the playable area: a survivor shoved hard against a wall and into the floor,
// one shoved through the wall, into scenery or under the ground slab, is put back where the squad
// can reach it; a zombie left off the navigation mesh is brought back onto it after a flight's grace.
#include <gtest/gtest.h>

#include "battle/PlayArea.h"
#include "battle/SurvivorHuman.h"
#include "battle/ZombieHuman.h"
#include "engine/NavMesh.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "tests/support/TestScene.h"

namespace {

using engine::Vector3;
using engine::test::Motion;
using engine::test::Shape;

class PlayAreaTest : public ::testing::Test {
protected:
    static constexpr float kWallX = 5;
    static constexpr int kGroundLayer = 16;  // the worlds' floor is on a layer of its own

    PlayAreaTest() {
        ground = &scene.Ground({}, {60, 60});
        wall = &scene.Wall({kWallX, 0, 0}, {0.3f, 3, 30});  // a thin wall, the squad on its west side
        scene.Wall({-12, 0, 0}, {4, 3, 4});                 // a house
        scene.Wall({0, 0, 20}, {6, 4, 6});  // a block with a flat roof, walkable but out of reach
        engine::NavMesh::Bake();
        scene.Step();
    }

    SurvivorHuman& Survivor(Vector3 at) {
        engine::GameObject& object = engine::GameObject::Create("Survivor");
        object.tag = "Survivor";
        object.transform().SetPosition(at);
        auto& body = object.AddComponent<engine::Rigidbody>();
        body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        return object.AddComponent<SurvivorHuman>();
    }

    static bool Inside(Vector3 p) {
        return p.x < kWallX && p.y > -0.5f && !(p.x > -14 && p.x < -10 && p.z > -2 && p.z < 2);
    }

    engine::test::TestScene scene;
    engine::GameObject* ground = nullptr;
    engine::GameObject* wall = nullptr;
};

TEST_F(PlayAreaTest, SurvivorShovedHardAgainstTheWallAndTheFloorStaysInside) {
    SurvivorHuman& survivor = Survivor({kWallX - 1, 0, 0});
    scene.StepSeconds(1);
    // A crowd's shove at its worst, as the contact solver hands it out: the survivor pressed on by a
    // good part of a unit per frame, so that one step carries it clean through the wall or the
    // ground slab.
    const Vector3 kicks[] = {{0.6f, 0, 0}, {0, -0.6f, 0}, {0.5f, -0.5f, 0}, {0.6f, 0, 0.2f}};
    for (const Vector3& kick : kicks) {
        SCOPED_TRACE(testing::Message() << kick.x << " " << kick.y);
        int outside = 0;  // frames in a row out of the playable area
        for (int frame = 0; frame < 60; ++frame) {
            if (frame < 10) survivor.transform().SetPosition(survivor.transform().position() + kick);
            scene.Step();
            outside = Inside(survivor.transform().position()) ? 0 : outside + 1;
            // Put back at its next physics tick: never out for longer than the step that shoved it.
            ASSERT_LE(outside, 2) << "frame " << frame;
        }
        const Vector3 p = survivor.transform().position();
        EXPECT_TRUE(Inside(p)) << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(PlayAreaTest, SurvivorInOpenGroundKickedCleanThroughTheWallIsBackAtTheNextTick) {
    // Far enough from the wall that no ray is cast while it stands; then one step carries it from
    // there to as far on the other side, straight across or aslant.
    ground->SetLayer(kGroundLayer);
    const float clear = PlayArea::kClearRadius + 0.6f;
    const Vector3 kicks[] = {{kWallX + clear, 0, 0}, {kWallX + clear, 0, 3}};
    for (const Vector3& to : kicks) {
        SCOPED_TRACE(testing::Message() << to.x << " " << to.z);
        SurvivorHuman& survivor = Survivor({kWallX - clear, 0, 0});
        scene.StepSeconds(0.3);
        survivor.transform().SetPosition(to);
        scene.Step(2);
        const Vector3 p = survivor.transform().position();
        EXPECT_TRUE(Inside(p)) << p.x << " " << p.y << " " << p.z;
        engine::Destroy(survivor.gameObject());
        scene.Step();
    }
}

TEST_F(PlayAreaTest, SceneryMovedBesideAStandingSurvivorStillStopsAShoveThroughIt) {
    ground->SetLayer(kGroundLayer);
    SurvivorHuman& survivor = Survivor({-3, 0, -8});  // well away from every wall
    scene.StepSeconds(0.2);
    wall->transform().SetPosition({-2.3f, 0, 0});  // now half a unit east of it
    scene.Step();
    survivor.transform().SetPosition({-1.6f, 0, -8});  // a short step, through the wall
    scene.Step(2);
    EXPECT_LT(survivor.transform().position().x, -2.3f) << "back on its own side";
}

TEST_F(PlayAreaTest, SurvivorThroughTheWallIntoSceneryOrUnderTheFloorIsPutBack) {
    SurvivorHuman& survivor = Survivor({0, 0, 0});
    scene.StepSeconds(1);
    struct Case {
        const char* name;
        Vector3 shovedTo;
    };
    const Case cases[] = {
        {"through the wall", {kWallX + 2, 0, 0}},
        {"into the house", {-12, 0.5f, 0}},
        {"under the ground slab", {0, -3, 0}},
        {"far out off the map", {200, -1, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survivor.transform().SetPosition(c.shovedTo);
        scene.StepSeconds(PlayArea::kCheckPeriod + 0.1);
        const Vector3 p = survivor.transform().position();
        EXPECT_TRUE(Inside(p)) << p.x << " " << p.y << " " << p.z;
        EXPECT_LT(Vector3::Distance(p, {0, 0, 0}), 1.5f) << "back where it last stood well";
    }
}

TEST_F(PlayAreaTest, PlaceOutOfReachOfTheAnchorIsNotGood) {
    PlayArea area;
    const Vector3 anchor{-5, 0, -5};
    float now = 0;
    EXPECT_FALSE(area.Check({0, 0, 0}, now, anchor, 0)) << "a good place";
    ASSERT_TRUE(area.hasGood());
    now += PlayArea::kCheckPeriod;
    const auto back = area.Check({0, 4, 20}, now, anchor, 0);  // on the roof: on the mesh, no way down
    ASSERT_TRUE(back);
    EXPECT_LT(Vector3::Distance(*back, {0, 0, 0}), 0.5f);

    PlayArea fresh;  // never stood well: the nearest mesh point
    const auto nearest = fresh.Check({29, 0, 45}, 0, std::nullopt, 0);
    ASSERT_TRUE(nearest);
    EXPECT_LE(nearest->z, 30.0f);
    EXPECT_GT(nearest->z, 25.0f);
}

TEST_F(PlayAreaTest, ZombieOffTheMeshIsBroughtBackAfterTheGraceOfAFlight) {
    // Put down by hand off the mesh, as a throw gone wrong leaves it: its agent has no place and the
    // zombie would stand there for good.
    engine::GameObject& object = scene.Agent({40, 0, 10}, 3.5f, 0.5f, "Zombie");
    object.tag = "Zombie";
    auto& zombie = object.AddComponent<ZombieHuman>();
    zombie.navAgent = object.GetComponent<engine::NavMeshAgent>();
    scene.StepSeconds(1);
    EXPECT_FALSE(zombie.navAgent->isOnNavMesh());
    EXPECT_GT(object.transform().position().x, 35) << "a flight may still be coming down";
    scene.StepSeconds(PlayArea::kOffMeshGrace + PlayArea::kCheckPeriod);
    const Vector3 p = object.transform().position();
    EXPECT_LE(p.x, 30.0f) << p.x << " " << p.z;
    EXPECT_NEAR(p.z, 10, 1.5f);
    EXPECT_TRUE(zombie.navAgent->isOnNavMesh());
}

}  // namespace
