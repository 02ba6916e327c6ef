// The car caravan: fuel, the start, the drive along the route while the squad is near, the stops,
// the canisters and their sets, the squad's pace while carrying, and the end of a ranked match.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/CameraTarget.h"
#include "battle/CanistersManager.h"
#include "battle/CarControll.h"
#include "battle/CarTargetPoint.h"
#include "battle/FuelCanister.h"
#include "battle/SurvivorHuman.h"
#include "battle/Turret.h"
#include "battle/ZombieDamageZone.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "engine/WheelCollider.h"
#include "flow/GameManager.h"
#include "tests/support/FreshPlayer.h"
#include "tests/support/TestScene.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::test::BodySpec;
using engine::test::Motion;
using engine::test::TestScene;

constexpr int kGroundLayer = 16;

// Holds the arena that the tests share: flat ground, a GameManager in arena mode and the squad
// centre whose distance lets a car pull or stand. Cars and stops are added by each test. A new car
// faces +z, so until it turns, a smaller z means behind it.
class CarTest : public ::testing::Test {
protected:
    CarTest() {
        scene.Ground({}, {200, 200}, kGroundLayer);
        GameObject& controller = GameObject::Create("GameManager");
        // The object stays inactive until the manager is disabled and the squad centre exists, so
        // activating it meets a finished setup.
        controller.SetActive(false);
        game = &controller.AddComponent<GameManager>();
        game->SetEnabled(false);  // no world scene: the test is the arena
        centre = &scene.Make<CameraTarget>("Squad centre", {0, 0, -4});
        controller.SetActive(true);
        game->currentGameMode = GameModes::Arena;
        game->cameraTarget = centre;
    }
    // The multiplier is static and outlives the scene. The canister pickup test leaves it at 0.76,
    // which would slow survivors in later tests of the same process.
    ~CarTest() override { SurvivorHuman::moveForceArenaMultiplier = 1; }

    // The shipped car at `at`, facing +z, heading for `target`.
    CarControll& Car(Vector3 at, CarTargetPoint* target = nullptr) {
        GameObject& car =
            engine::Instantiate(*engine::Templates::Get("arena/Car"), at, engine::Quaternion::identity());
        CarControll& control = *car.GetComponent<CarControll>();
        // Without a target the copy keeps whatever targetPoint the template holds; tests about
        // fuel or torque alone rely on no route.
        if (target) control.targetPoint = &target->transform();
        return control;
    }

    // Makes a stop without next points, which the car treats as the finish. A test turns it into
    // an intermediate stop by filling nextPoints, so the finish is made first and linked
    // afterwards.
    CarTargetPoint& Stop(const std::string& name, Vector3 at) {
        GameObject& o = GameObject::Create(name);
        o.transform().SetPosition(at);
        auto& trigger = o.AddComponent<engine::SphereCollider>();
        trigger.SetTrigger(true);
        trigger.SetRadius(3);
        return o.AddComponent<CarTargetPoint>();
    }

    // A survivor's body walking into the car's fuel trigger.
    void Deliver(CarControll& car) {
        // The body appears one unit above the car's origin instead of walking there, and the steps
        // let physics report the contact. What it delivers is the static
        // CarControll::countGasInHands, so a test sets that count beforehand.
        GameObject& survivor = scene.Body(BodySpec{.name = "Survivor",
                                                   .position = car.transform().position() + Vector3{0, 1, 0},
                                                   .motion = Motion::Kinematic,
                                                   .tag = "Survivor"});
        scene.Step(3);
        engine::Destroy(survivor);
        // Lets the destroyed body leave the scene, so a second delivery is a fresh contact.
        scene.Step(1);
    }

    // Call this on each tick of a drive: four units is well inside the ten-unit limit, and a
    // centre left behind would make the car stop pulling.
    void KeepSquadBehind(const CarControll& car) {
        if (centre->transform().parent()) return;  // riding on the car on the final leg
        centre->transform().SetPosition(car.transform().position() - car.transform().forward() * 4.0f);
    }

    // Takes the largest torque over both axles by absolute value, so a wheel driven backwards
    // counts too and a result of 0 means that no wheel is driven.
    static float MaxTorque(const CarControll& car) {
        float most = 0;
        for (const auto* wheels : {&car.fwheels, &car.rwheels})
            for (const auto& wheel : *wheels) most = std::max(most, std::fabs(wheel->motorTorque));
        return most;
    }

    // Declared before the scene, so it is constructed first and destroyed last, after the scene's
    // objects are gone.
    FreshPlayer player{"vexlings_car"};
    TestScene scene;
    GameManager* game = nullptr;
    CameraTarget* centre = nullptr;
};

TEST_F(CarTest, TheCarDrivesItsRouteStablyAtItsMassAndTheFinishWinsTheArena) {
    CarTargetPoint& finish = Stop("Finish", {12, 0, 40});
    CarTargetPoint& first = Stop("Stop 1", {0, 0, 18});
    first.nextPoints = {&finish};
    CarControll& car = Car({}, &first);
    scene.Step(2);
    ASSERT_EQ(car.speedMultiplier, 1.5f);  // mass 1500: a blend of 15 per tick without the clamp
    // A full tank given directly starts the car without survivors or canisters; the drive then has
    // to fit, start sequence included, into the 90 seconds below.
    car.AddFuel(car.fuelCapacity);

    float mostTorque = 0, highest = 0;
    const bool won = scene.StepUntil(
        [&] {
            KeepSquadBehind(car);
            mostTorque = std::max(mostTorque, MaxTorque(car));
            highest = std::max(highest, std::fabs(car.transform().position().y));
            return game->arenaMatchWon;
        },
        90);
    ASSERT_TRUE(won) << "car at " << car.transform().position().x << ", " << car.transform().position().z;
    EXPECT_TRUE(game->GoToFinishLine);
    // The last leg pulls at twice the torque of the first, and never more.
    EXPECT_LE(mostTorque, 100 * 2 * 1.5f + 1e-3f);
    // With a maxSpeed of 100 and the multiplier 1.5 the first leg tops out at 150 and the last at
    // 300. A peak above 150 therefore proves that the stronger last leg was reached.
    EXPECT_GT(mostTorque, 100 * 1.5f);
    // Height is tracked by absolute value, so sinking into the ground fails as surely as hopping
    // off it.
    EXPECT_LT(highest, 1e-3f);
    EXPECT_FALSE(car.canDrive);
    EXPECT_EQ(centre->transform().parent(), nullptr);  // the camera is handed back to the squad
}

TEST_F(CarTest, AVolumeRidingWithTheSquadNeverShovesTheCarOffItsTurn) {
    // The camera rig carries a trigger volume between the camera and the squad. The squad escorts
    // the car from behind, so that volume overlaps the car's tail through the whole turn.
    CarTargetPoint& finish = Stop("Finish", {30, 0, 22});
    CarTargetPoint& first = Stop("Stop 1", {0, 0, 14});
    first.nextPoints = {&finish};
    CarControll& car = Car({}, &first);
    GameObject& volume = scene.Body(
        BodySpec{.name = "FadeVolume", .size = {4, 6, 8}, .trigger = true, .motion = Motion::Kinematic});
    scene.Step(2);
    car.AddFuel(car.fuelCapacity);

    float farthestNorth = 0;
    const bool won = scene.StepUntil(
        [&] {
            KeepSquadBehind(car);
            // The volume's centre is five units behind the car and its depth is 8, so before the
            // turn it spans from nine units to one unit behind the car's origin.
            volume.transform().SetPosition(centre->transform().position() + Vector3{0, 1, -1});
            farthestNorth = std::max(farthestNorth, car.transform().position().z);
            return game->arenaMatchWon;
        },
        90);
    ASSERT_TRUE(won) << "car at " << car.transform().position().x << ", " << car.transform().position().z;
    // The finish lies at z 22 with a trigger radius of 3, so its sphere ends at 25. A car that was
    // pushed straight on past its turn at z 14 would exceed 26.
    EXPECT_LT(farthestNorth, 26.0f);  // it turned towards the finish instead of being pushed on
}

TEST_F(CarTest, TheTorqueBlendSettlesForAnyMassAndIsZeroWhileTheSquadIsAway) {
    CarControll& car = Car({});
    scene.Step(2);
    car.nearSurvivors = true;
    // The multipliers run from a slow blend to ones that need the clamp. An unclamped blend of 15
    // towards 150 would jump from 0 to 2250 in one tick and swing wider with each further tick.
    for (const float multiplier : {0.05f, 0.5f, 1.5f, 4.0f}) {
        car.speedMultiplier = multiplier;
        float torque = 0;
        for (int tick = 0; tick < 200; ++tick) {
            // Each result is fed back as the previous torque, as successive ticks would do. The
            // bound is checked on every tick because an overshoot could be hidden by a good final
            // value.
            torque = car.NextTorque(torque);
            EXPECT_LE(torque, car.maxSpeed * multiplier + 1e-3f) << multiplier;
        }
        EXPECT_NEAR(torque, car.maxSpeed * multiplier, 1e-2f) << multiplier;
    }
    car.nearSurvivors = false;
    // The torque drops from 150 to 0 in a single call; it does not fade out through the blend.
    EXPECT_EQ(car.NextTorque(150), 0);
}

TEST_F(CarTest, TheCarStandsWhileTheSquadIsTenUnitsAwayAndPullsWhenItComesBack) {
    CarTargetPoint& first = Stop("Stop 1", {0, 0, 60});
    CarControll& car = Car({}, &first);
    scene.Step(2);
    // Skips fuel and the start sequence, so that only the squad's distance decides whether the
    // wheels pull.
    car.CanDrive();
    // Exactly 10 still counts as away. The last row comes after a pulling one, to show that the
    // torque is taken off again and not merely never applied.
    for (const auto& [distance, pulls] :
         {std::pair{12.0f, false}, {10.0f, false}, {5.0f, true}, {11.0f, false}}) {
        centre->transform().SetPosition(car.transform().position() - Vector3{0, 0, distance});
        scene.Step(3);
        EXPECT_EQ(car.nearSurvivors, pulls) << distance;
        EXPECT_EQ(MaxTorque(car) > 0, pulls) << distance;
    }
}

TEST_F(CarTest, FourCanistersFillATankOfThreeAndTheCarStartsOnce) {
    CarTargetPoint& first = Stop("Stop 1", {0, 0, 60});
    CarControll& car = Car({}, &first);
    scene.Step(2);
    Deliver(car);  // empty-handed: nothing happens
    EXPECT_EQ(car.fuel, 0);
    EXPECT_FALSE(car.IsFilling());

    CarControll::countGasInHands = 4;
    Deliver(car);
    // The delivery hands over the whole load: fuel goes to 4 although the tank holds 3, and the
    // hands are emptied.
    EXPECT_EQ(car.fuel, 4);
    EXPECT_EQ(CarControll::countGasInHands, 0);
    // The trigger closes with the full tank, so a later contact cannot start the car again. The
    // start sequence has only begun here, which is why the car, its damage zone and its stops wait
    // for the 3.2 seconds below.
    EXPECT_FALSE(car.fuelTrigger->enabled());
    EXPECT_FALSE(car.canDrive);
    EXPECT_FALSE(car.zombieDamageZone->gameObject().activeSelf());
    scene.StepSeconds(3.2);
    EXPECT_TRUE(car.canDrive);
    EXPECT_TRUE(car.zombieDamageZone->gameObject().activeSelf());
    EXPECT_TRUE(car.turret->enabled());
    EXPECT_TRUE(first.IsInvoking(CarTargetPoint::kSpawnZombies));
    // The fuel circle stops full, and its routine ends there rather than chasing 4/3 for ever.
    scene.StepSeconds(8);
    EXPECT_FALSE(car.IsFilling());
    EXPECT_EQ(car.imageFill->fillAmount(), 1.0f);
}

TEST_F(CarTest, DeliveriesShareOneFillAndATankOfNothingCountsAsFull) {
    CarControll& car = Car({});
    scene.Step(2);
    for (int i = 0; i < 2; ++i) {
        CarControll::countGasInHands = 1;
        Deliver(car);
    }
    EXPECT_EQ(car.fuel, 2);
    // The second delivery arrives while the circle is still filling for the first, and the one
    // running fill goes on to the new level of 2/3.
    EXPECT_TRUE(car.IsFilling());
    scene.StepSeconds(10);
    EXPECT_FALSE(car.IsFilling());
    EXPECT_NEAR(car.imageFill->fillAmount(), 2.0f / 3.0f, 1e-3f);

    engine::LogCapture log;
    GameObject& original = *engine::Templates::Get("arena/Car");
    GameObject& empty = engine::Instantiate(original, {20, 0, 0}, engine::Quaternion::identity());
    // The capacity is changed while the copy is inactive and before any step, so the car starts up
    // with 0 and not with the template's 3. A fill level of fuel divided by capacity has no value
    // there.
    empty.SetActive(false);
    empty.GetComponent<CarControll>()->fuelCapacity = 0;
    empty.SetActive(true);
    scene.StepSeconds(3.5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fuel capacity 0"));
    EXPECT_TRUE(empty.GetComponent<CarControll>()->canDrive);
}

TEST_F(CarTest, CarryingSlowsTheSquadButNeverStopsIt) {
    // The first canister is free and each further one costs 0.12: five give 1 - 4 * 0.12 = 0.52.
    // Nine would give 0.04, so the floor of 0.4 applies.
    for (const auto& [carried, factor] :
         {std::pair{0, 1.0f}, {1, 1.0f}, {2, 0.88f}, {3, 0.76f}, {5, 0.52f}, {9, 0.4f}, {40, 0.4f}})
        EXPECT_NEAR(CarControll::CarrySpeedFactor(carried), factor, 1e-6f) << carried;

    // Picking up: one more in hand, the squad's pace follows; a second touch of the same canister
    // does nothing.
    GameObject& object = GameObject::Create("Canister");
    object.SetActive(false);
    auto& trigger = object.AddComponent<engine::SphereCollider>();
    trigger.SetTrigger(true);
    FuelCanister& canister = object.AddComponent<FuelCanister>();
    CarControll::countGasInHands = 2;
    object.SetActive(true);
    scene.Step(1);
    GameObject& survivor =
        scene.Body(BodySpec{.name = "Survivor", .motion = Motion::Kinematic, .tag = "Survivor"});
    canister.OnTriggerEnter(*survivor.GetComponent<engine::Collider>());
    canister.OnTriggerEnter(*survivor.GetComponent<engine::Collider>());
    EXPECT_EQ(CarControll::countGasInHands, 3);
    EXPECT_NEAR(SurvivorHuman::moveForceArenaMultiplier, 0.76f, 1e-6f);
    EXPECT_TRUE(canister.isEmpty);
}

TEST_F(CarTest, OneCanisterSetIsActivatedAndAMapWithoutSetsSaysSo) {
    std::vector<FuelCanister*> all;
    CanistersManager* manager = nullptr;
    {
        GameObject& holder = GameObject::Create("Canisters");
        // The manager picks its set on activation, so the holder stays inactive until the sets are
        // filled in.
        holder.SetActive(false);
        manager = &holder.AddComponent<CanistersManager>();
        for (int s = 0; s < 3; ++s) {
            CanisterSet set;
            for (int k = 0; k < 2; ++k) {
                GameObject& c = GameObject::Create("Canister");
                // Canisters begin inactive, so a pair found active below must have been switched
                // on by the manager.
                c.SetActive(false);
                all.push_back(&c.AddComponent<FuelCanister>());
                set.fuelCanisters.emplace_back(all.back());
            }
            manager->canisterSets.push_back(set);
        }
        holder.SetActive(true);
    }
    ASSERT_GE(manager->chosenSet, 0);
    // The flat list holds two canisters per set in order, so i / 2 is the set number: entries 4
    // and 5 belong to set 2.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->gameObject().activeSelf(), static_cast<int>(i / 2) == manager->chosenSet) << i;

    engine::LogCapture log;
    CanistersManager& none = scene.Make<CanistersManager>("No canisters");
    EXPECT_EQ(none.chosenSet, -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no canister sets"));
}

TEST_F(CarTest, OnlyTheCarsOwnTargetMovesItOn) {
    CarTargetPoint& finish = Stop("Finish", {0, 0, 80});
    CarTargetPoint& target = Stop("Target", {0, 0, 40});
    CarTargetPoint& other = Stop("Other", {10, 0, 20});
    target.nextPoints = {&finish};
    other.nextPoints = {&finish};
    CarControll& car = Car({}, &target);
    scene.Step(2);
    // The car's own collider is handed straight to the stops' callbacks, which tests the choice of
    // target without driving there.
    engine::Collider& body = *car.GetComponent<engine::BoxCollider>();

    // This stop has a next point too, so the car would move on to the finish if the stop did not
    // compare itself with the car's target.
    other.OnTriggerEnter(body);
    EXPECT_FALSE(other.isPassed);
    EXPECT_EQ(car.targetPoint.get(), &target.transform());

    target.OnTriggerEnter(body);
    EXPECT_TRUE(target.isPassed);
    EXPECT_EQ(car.targetPoint.get(), &finish.transform());
    EXPECT_TRUE(game->GoToFinishLine);  // the finish has no next points: the last leg
}

TEST_F(CarTest, AnArenaLossStopsTheStopsTheGunAndTheCarAndNothingCountsAfterIt) {
    CarTargetPoint& finish = Stop("Finish", {0, 0, 80});
    CarTargetPoint& first = Stop("Stop 1", {0, 0, 30});
    first.nextPoints = {&finish};
    CarControll& car = Car({}, &first);
    scene.Step(2);
    car.AddFuel(3);
    scene.StepSeconds(3.5);
    ASSERT_TRUE(car.canDrive);
    ASSERT_TRUE(first.IsInvoking(CarTargetPoint::kSpawnZombies));

    // No step follows before the checks, so the loss has to stop the stops, the gun and the wheels
    // within this call.
    game->GameOver(false);
    EXPECT_TRUE(game->arenaMatchOver);
    EXPECT_FALSE(first.IsInvoking(CarTargetPoint::kSpawnZombies));
    EXPECT_FALSE(car.canDrive);
    EXPECT_FALSE(car.turret->enabled());
    EXPECT_FALSE(car.zombieDamageZone->gameObject().activeSelf());
    EXPECT_EQ(MaxTorque(car), 0);

    // The finish reached after the loss is no win, and a zombie dying now scores nothing.
    engine::LogCapture log;
    game->WinArena();
    EXPECT_FALSE(game->arenaMatchWon);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no ranked match"));
    GameObject& z = GameObject::Create("Zombie");
    ZombieHuman& zombie = z.AddComponent<ZombieHuman>();
    // The zombie is entered in the manager's list by hand, so its removal goes through a
    // registered zombie and the unchanged points come from the match being over.
    game->zombies.emplace_back(&zombie);
    const float points = game->Points;
    game->DecreaseZombie(zombie);
    EXPECT_EQ(game->Points, points);
}

TEST_F(CarTest, ALossDuringTheStartSequenceKeepsTheCarStill) {
    CarControll& car = Car({});
    scene.Step(2);
    car.AddFuel(3);
    // One second falls inside the start sequence of about three. The four seconds after the loss
    // run past its normal end, where an uncancelled sequence would set canDrive and enable the
    // gun.
    scene.StepSeconds(1);
    game->GameOver(false);
    scene.StepSeconds(4);
    EXPECT_FALSE(car.canDrive);
    EXPECT_FALSE(car.turret->enabled());
}

}  // namespace
