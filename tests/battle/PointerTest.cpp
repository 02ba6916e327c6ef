// The screen-edge pointers of the HUD, from their shipped layout: the car and canister pointers of
// the arena and the cage pointer, each aiming at the nearest of its targets from the screen's edge
// and sitting on the target, without an arrow, while it is on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BasePointer.h"
#include "battle/CameraTarget.h"
#include "battle/CarControll.h"
#include "battle/CarPointer.h"
#include "battle/FuelCanister.h"
#include "battle/FuelPointer.h"
#include "battle/NewSurvivor.h"
#include "battle/NewSurvivorPointer.h"
#include "battle/SpawnManager.h"
#include "battle/SurvivorSpawn.h"
#include "data/StaticConstants.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "tests/support/FreshPlayer.h"
#include "tests/support/TestScene.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::test::TestScene;

constexpr Vector2 kCanvas{1080, 1920};
constexpr float kHeight = 20;  // the camera looks straight down from here onto the squad

class PointerTest : public ::testing::Test {
protected:
    PointerTest() {
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
        GameObject& eye = GameObject::Create("Camera");
        eye.tag = "MainCamera";
        eye.transform().SetPosition({0, kHeight, 0});
        eye.transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
        camera = &eye.AddComponent<engine::Camera>();
        camera->SetAspect(kCanvas.x / kCanvas.y);
        scene.Make<CameraTarget>("Squad centre", {});
        GameObject& canvas = GameObject::Create("Canvas");
        engine::EnsureRectTransform(canvas).SetSizeDelta(kCanvas);
        pointers = &engine::Instantiate(*engine::Templates::Get("ui/Pointers"), &canvas.transform());
    }

    template <class T>
    T& Pointer(const std::string& name) {
        engine::Transform* found = pointers->transform().Find(name);
        EXPECT_NE(found, nullptr) << name;
        return *found->gameObject().GetComponent<T>();
    }

    // Where the pointer's image stands on the canvas, and whether it and its arrow show.
    struct Shown {
        bool image = false, arrow = false;
        Vector2 at;
        std::string distance;
    };
    static Shown Look(const BasePointer& pointer) {
        Shown s;
        s.image = pointer.pointerImage->gameObject().activeSelf();
        s.arrow = pointer.arrow->gameObject().activeSelf();
        s.at = pointer.pointerImage->anchoredPosition();
        s.distance = pointer.distanceText->text;
        return s;
    }

    // The arrow's turn on the screen, in degrees from the right, within (-180, 180].
    static float ArrowAngle(const BasePointer& pointer) {
        float z = std::fmod(pointer.arrow->localEulerAngles().z, 360.0f);
        if (z > 180) z -= 360;
        if (z <= -180) z += 360;
        return z;
    }

    FreshPlayer player{"vexlings_pointers"};
    TestScene scene;
    engine::Camera* camera = nullptr;
    GameObject* pointers = nullptr;
};

TEST_F(PointerTest, TheLayoutWiresEveryPointerToItsWidgets) {
    for (const char* name : {"CarPointer", "FuelPointer", "SurvivorPointer"}) {
        const BasePointer& pointer = Pointer<BasePointer>(name);
        EXPECT_TRUE(pointer.arrow && pointer.distanceText && pointer.pointerImage) << name;
        ASSERT_TRUE(pointer.CanvasRect) << name;
        EXPECT_EQ(pointer.CanvasRect->rect().size(), kCanvas) << name;
        EXPECT_GT(pointer.borderSpace, 0) << name;
    }
    // The arena's pointers wait for the match; the cage pointer works in every mode.
    EXPECT_FALSE(Pointer<CarPointer>("CarPointer").enabled());
    EXPECT_FALSE(Pointer<FuelPointer>("FuelPointer").enabled());
    EXPECT_TRUE(Pointer<NewSurvivorPointer>("SurvivorPointer").enabled());
}

TEST_F(PointerTest, TheCarPointerAimsFromTheEdgeAndSitsOnTheCarOnScreen) {
    GameObject& car =
        engine::Instantiate(*engine::Templates::Get("arena/Car"), {0, 0, 60}, engine::Quaternion::identity());
    CarPointer& pointer = Pointer<CarPointer>("CarPointer");
    scene.Step(2);
    pointer.StartPointer();
    pointer.ShowArrow(true);  // a canister in hand: the way to the car
    scene.StepSeconds(1);

    // 60 units north, far off the top of the screen: at the top edge, the arrow up, the distance.
    Shown s = Look(pointer);
    EXPECT_TRUE(s.image);
    EXPECT_TRUE(s.arrow);
    EXPECT_NEAR(s.at.x, 0, 1);
    EXPECT_NEAR(s.at.y, kCanvas.y / 2 - pointer.borderSpace, 1);
    EXPECT_NEAR(ArrowAngle(pointer), 90, 1);
    EXPECT_EQ(s.distance, "60m");
    EXPECT_TRUE(pointer.distanceText->gameObject().activeSelf());

    // Off to the east: pushed to the right edge, the arrow turned that way.
    car.transform().SetPosition({40, 0, 3});
    scene.Step(2);
    s = Look(pointer);
    EXPECT_TRUE(s.arrow);
    EXPECT_NEAR(s.at.x, kCanvas.x / 2 - pointer.borderSpace, 1);
    EXPECT_GT(s.at.y, 0);
    EXPECT_NEAR(ArrowAngle(pointer), std::atan2(s.at.y, s.at.x) * 180 / 3.14159265f, 1);

    // On screen: the image on the car, no arrow, the last distance left as it was.
    car.transform().SetPosition({3, 0, 5});
    scene.Step(2);
    s = Look(pointer);
    EXPECT_TRUE(s.image);
    EXPECT_FALSE(s.arrow);
    const Vector3 v = camera->WorldToViewportPoint({3, 0, 5});
    EXPECT_NEAR(s.at.x, (v.x - 0.5f) * kCanvas.x, 1);
    EXPECT_NEAR(s.at.y, (v.y - 0.5f) * kCanvas.y, 1);
    EXPECT_EQ(s.distance, "40m");

    // Beyond its reach the pointer hides.
    pointer.showDistance = 30;
    car.transform().SetPosition({0, 0, 60});
    scene.Step(2);
    EXPECT_FALSE(Look(pointer).image);
}

TEST_F(PointerTest, TheFuelPointerAimsAtTheNearestCanisterLeftAndGoesWithTheLast) {
    engine::LogCapture log;  // canisters without a match to guard them say so
    auto canister = [&](const char* name, Vector3 at) -> FuelCanister& {
        GameObject& object = GameObject::Create(name);
        object.transform().SetPosition(at);
        return object.AddComponent<FuelCanister>();
    };
    FuelCanister& west = canister("West", {-30, 0, 0});
    FuelCanister& south = canister("South", {0, 0, -45});
    FuelPointer& pointer = Pointer<FuelPointer>("FuelPointer");
    scene.Step(1);
    pointer.StartPointer();
    scene.Step(2);
    Shown s = Look(pointer);
    EXPECT_TRUE(s.image);
    EXPECT_TRUE(s.arrow);
    EXPECT_NEAR(s.at.x, -(kCanvas.x / 2 - pointer.borderSpace), 1);
    EXPECT_NEAR(std::fabs(ArrowAngle(pointer)), 180, 1);

    west.isEmpty = true;  // picked up: the other one is the nearest now
    scene.Step(2);
    s = Look(pointer);
    EXPECT_NEAR(s.at.y, -(kCanvas.y / 2 - pointer.borderSpace - BasePointer::bottomOffset), 1);
    EXPECT_EQ(s.distance, "45m");

    south.isEmpty = true;
    scene.Step(2);
    EXPECT_FALSE(Look(pointer).image);
    EXPECT_FALSE(pointer.enabled());
}

TEST_F(PointerTest, TheCagePointerAimsAtTheNearestCageOnAMarkerWithinItsReach) {
    engine::LogCapture log;  // cages without the game's tables hold nobody, and say so
    GameObject& manager = GameObject::Create("SpawnManager");
    manager.SetActive(false);
    manager.AddComponent<SpawnManager>();
    manager.SetActive(true);
    // A cage on each of two markers, and one lying about that no marker holds (never pointed at).
    auto cageOnMarker = [&](Vector3 at) -> GameObject& {
        GameObject& marker = GameObject::Create("Cage marker");
        marker.transform().SetPosition(at);
        SurvivorSpawn& spawn = marker.AddComponent<SurvivorSpawn>();
        GameObject& cage = GameObject::Create("Cage");
        cage.transform().SetPosition(at);
        spawn.newSurvivor = &cage.AddComponent<NewSurvivor>();
        return cage;
    };
    GameObject& east = cageOnMarker({12.9f, 0, 0});
    GameObject& south = cageOnMarker({0, 0, -16.5f});
    GameObject::Create("Stray cage").AddComponent<NewSurvivor>().transform().SetPosition({3, 0, 0});
    NewSurvivorPointer& pointer = Pointer<NewSurvivorPointer>("SurvivorPointer");
    scene.StepSeconds(1);
    Shown s = Look(pointer);
    EXPECT_TRUE(s.image);
    EXPECT_TRUE(s.arrow);
    EXPECT_EQ(s.distance, "12m");  // whole units, cut off
    EXPECT_NEAR(ArrowAngle(pointer), 0, 1);

    engine::Destroy(east);  // opened: the other marker's cage is the nearest now
    scene.Step(2);
    s = Look(pointer);
    EXPECT_TRUE(s.image);
    EXPECT_EQ(s.distance, "16m");
    EXPECT_NEAR(s.at.y, -(kCanvas.y / 2 - pointer.borderSpace - BasePointer::bottomOffset), 1);

    south.transform().SetPosition({0, 0, -25});  // beyond its 20 units
    scene.Step(2);
    EXPECT_FALSE(Look(pointer).image);
}

}  // namespace
