// The squad in the shipped first arena: carrying two canisters near the first canister of the third
// set, held up there by the horde, it sets off west towards the next canister once the way is free.
#include <gtest/gtest.h>

#include "battle/CarControll.h"
#include "battle/SurvivorHuman.h"
#include "battle/Test.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/NavMesh.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "engine/SceneManager.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr double kTick = 1.0 / 60.0;

void StepSeconds(engine::World& world, double seconds) {
    for (double t = 0; t < seconds; t += kTick) world.Step(kTick);
}

TEST(ArenaSquad, TwoCanistersInHandAndHeldUpItStillWalksWestInArenaOne) {
    engine::World world(engine::WorldOptions{.seed = 1});
    engine::SceneManager::LoadScene("Arena1");
    world.Step(kTick);
    engine::NavMesh::Bake();

    const Vector3 spot{-9, 0, -28};
    GameObject& object = GameObject::Create("Survivor");
    object.SetActive(false);
    object.tag = "Survivor";
    object.SetLayer(engine::LayerMask::NameToLayer("Survivor"));
    object.transform().SetPosition(spot);
    SurvivorHuman& s = object.AddComponent<SurvivorHuman>();
    object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    object.AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
    s.rigid = s.GetComponent<engine::Rigidbody>();
    object.SetActive(true);
    auto& point = GameObject::Create("MovePoint").AddComponent<::Test>();
    point.cameraTarget = &s.transform();
    s.targetMove = &point.transform();
    SurvivorHuman::moveForceArenaMultiplier = CarControll::CarrySpeedFactor(2);

    // The horde: a ring of bodies round the squad, long enough for it to stand.
    GameObject& horde = GameObject::Create("Horde");
    horde.transform().SetPosition(spot);
    for (Vector3 side :
         {Vector3{-1.2f, 1, 0}, Vector3{1.2f, 1, 0}, Vector3{0, 1, -1.2f}, Vector3{0, 1, 1.2f}}) {
        GameObject& zombie = GameObject::Create("Zombie");
        zombie.transform().SetParent(&horde.transform(), false);
        zombie.transform().SetLocalPosition(side);
        zombie.AddComponent<engine::BoxCollider>().SetSize(
            {side.x == 0 ? 3.0f : 0.6f, 2, side.z == 0 ? 3.0f : 0.6f});
    }
    engine::Input::SetAxis(engine::Input::kHorizontal, -1);
    StepSeconds(world, 1);
    ASSERT_FALSE(s.isMoving) << "held up by the horde";

    engine::Destroy(horde);
    StepSeconds(world, 3);
    const float speed = s.moveForce * SurvivorHuman::moveForceArenaMultiplier;
    EXPECT_LT(s.transform().position().x, spot.x - speed * 2) << "most of three seconds at its pace";
    EXPECT_NEAR(s.transform().position().z, spot.z, 1.0f);

    engine::Input::Reset();
    SurvivorHuman::moveForceArenaMultiplier = 1;
}

TEST(ArenaSquad, ASurvivorCaughtBehindTheWreckWalksRoundIt) {
    // The squad walked west past the first wreck; a straggler stayed behind its east face, on the
    // straight line to the move point, which the rest of the squad holds still further west.
    engine::World world(engine::WorldOptions{.seed = 1});
    engine::SceneManager::LoadScene("Arena1");
    world.Step(kTick);
    engine::NavMesh::Bake();

    GameObject& object = GameObject::Create("Survivor");
    object.SetActive(false);
    object.tag = "Survivor";
    object.SetLayer(engine::LayerMask::NameToLayer("Survivor"));
    object.transform().SetPosition({10.6f, 0, -29.6f});
    SurvivorHuman& s = object.AddComponent<SurvivorHuman>();
    object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    object.AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
    s.rigid = s.GetComponent<engine::Rigidbody>();
    object.SetActive(true);
    GameObject& centre = GameObject::Create("Squad centre");
    centre.transform().SetPosition({-7, 0, -28});
    auto& point = GameObject::Create("MovePoint").AddComponent<::Test>();
    point.cameraTarget = &centre.transform();
    s.targetMove = &point.transform();
    engine::Input::SetAxis(engine::Input::kHorizontal, -1);

    StepSeconds(world, 5);
    EXPECT_LT(s.transform().position().x, 4.0f) << "past the wreck";
    engine::Input::Reset();
}

}  // namespace
