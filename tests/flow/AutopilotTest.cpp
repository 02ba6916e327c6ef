// The autopilot's choice of heading on a small map: towards the goal, around scenery, away from
// zombies that come close, and standing when there is nothing to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "battle/AbilityButton.h"
#include "battle/CameraTarget.h"
#include "battle/JoystickF.h"
#include "battle/NewSurvivor.h"
#include "battle/Test.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/NavMesh.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "flow/Autopilot.h"
#include "flow/TransformParentManager.h"
#include "tests/flow/FlowFixture.h"
#include "tests/support/TestScene.h"

namespace {

using engine::Vector3;

// North is +z. The wall and the goal behind it both lie that way from the origin, so a dot product
// with this vector measures how directly a heading makes for that goal.
constexpr Vector3 kNorth{0, 0, 1};

class AutopilotHeading : public ::testing::Test {
protected:
    // Ground and wall go in before the bake, because the mesh has to be built from scenery that
    // already stands. Scenery added later would need another bake.
    AutopilotHeading() {
        scene.Ground({}, {60, 60});
        scene.Wall({0, 0, 2.5f}, {6, 2, 1});  // a wall across the way north
        engine::NavMesh::Bake();
        scene.Step();
    }

    // Puts the arguments in the order the tests vary them, so that a test standing at the origin
    // with no earlier heading can leave out the last two. The choice is a static call and needs no
    // Autopilot object.
    static Vector3 Choose(std::optional<Vector3> waypoint, std::vector<Vector3> threats, Vector3 centre = {},
                          Vector3 lastHeading = {}) {
        return Autopilot::ChooseHeading(centre, waypoint, threats, lastHeading);
    }

    // As a member it is built before the fixture's constructor body runs, which already puts
    // ground and wall into it. gtest makes a new fixture for each test, so no test sees another's
    // scenery.
    engine::test::TestScene scene;
};

TEST_F(AutopilotHeading, StandsWithNothingToDoAndHeadsForAnOpenGoal) {
    EXPECT_EQ(Choose(std::nullopt, {}), Vector3{}) << "no goal and no zombie: no reason to walk";
    // The zombie stands about 28 units from the origin, the square root of 20² + 20². The zero
    // vector is the answer for standing still.
    EXPECT_EQ(Choose(std::nullopt, {{20, 0, 20}}), Vector3{}) << "a zombie far off is no threat";
    EXPECT_EQ(Choose(std::nullopt, std::vector<Vector3>{{20, 0, 20}}, Vector3{}, Vector3{-1, 0, 0}),
              Vector3{})
        << "having walked west is no reason to walk on";

    // The wall is to the north, so the way east is open. For a unit heading, a dot product above
    // 0.99 means at most about 8 degrees off the straight line.
    const Vector3 east = Choose(Vector3{20, 0, 0}, {});
    EXPECT_GT(Vector3::Dot(east, {1, 0, 0}), 0.99f) << east.x << " " << east.z;
}

TEST_F(AutopilotHeading, GoesAroundScenery) {
    // The goal lies straight behind the wall: the heading turns aside, onto open ground.
    const Vector3 heading = Choose(Vector3{0, 0, 20}, {});
    // A zero heading would give the ray below no direction, so the test stops here if the
    // autopilot stands.
    ASSERT_GT(heading.magnitude(), 0.5f);
    EXPECT_GT(Vector3::Dot(heading, kNorth), 0.0f) << "still towards the goal";
    // For a unit heading the two bounds leave between about 18 and 90 degrees off north: 0.95 is
    // the cosine of 18 degrees, and 0 is a right angle.
    EXPECT_LT(Vector3::Dot(heading, kNorth), 0.95f) << "not into the wall";
    // The ray starts half a unit up, so that it runs above the ground and meets what stands on it.
    EXPECT_FALSE(engine::Physics::Raycast({0, 0.5f, 0}, heading, Autopilot::kLookAhead))
        << heading.x << " " << heading.z;
}

TEST_F(AutopilotHeading, KeepsAwayFromZombies) {
    struct Case {
        std::string name;
        std::optional<Vector3> waypoint;
        Vector3 zombie;
    };
    // With the squad here, the first zombie is 2 units north, the second 1.5 units south and
    // exactly on the line to the goal, the third 2 units west.
    const Vector3 centre{0, 0, -10};  // clear of the wall
    for (const Case& c :
         {Case{"flees a zombie at its feet", std::nullopt, {0, 0, -8}},
          Case{"a goal beyond a close zombie does not pull it in", Vector3{0, 0, -25}, {0, 0, -11.5f}},
          Case{"flees sideways from a zombie to the west", std::nullopt, {-2, 0, -10}}}) {
        SCOPED_TRACE(c.name);
        const Vector3 heading = Choose(c.waypoint, {c.zombie}, centre);
        ASSERT_GT(heading.magnitude(), 0.5f);
        const Vector3 away = (centre - c.zombie).normalized();
        // Without a goal, getting away is the sole aim, so the heading must lie within about 45
        // degrees of the direction away from the zombie. That demand would be too strict with a
        // goal to reach.
        if (!c.waypoint) {
            EXPECT_GT(Vector3::Dot(heading, away), 0.7f) << heading.x << " " << heading.z;
            continue;
        }
        // On the way to the goal it may sidestep the zombie, but never walks into it: along the
        // look-ahead the squad keeps a unit of distance, and it does not head straight for the goal.
        const Vector3 toZombie = c.zombie - centre;
        // Finds how far along the heading the squad passes closest to the zombie, kept between the
        // start and the end of the look-ahead. A heading pointing away gives 0, so the distance is
        // taken from the centre itself: 1.5, which passes. Walking straight at the zombie gives
        // 1.5, if the look-ahead reaches that far, and a distance of 0, which fails.
        const float along = std::clamp(Vector3::Dot(toZombie, heading), 0.0f, Autopilot::kLookAhead);
        EXPECT_GT(Vector3::Distance(centre + heading * along, c.zombie), 1.0f)
            << heading.x << " " << heading.z;
        EXPECT_LT(Vector3::Dot(heading, (*c.waypoint - centre).normalized()), 0.9f);
    }
}

}  // namespace

// The autopilot as it plays: in a booted world it heads for a cage and stands once it is gone.
// The autopilot as it plays: in a booted world it heads for a pickup (a cage, or a coin under the
// main scene's money container) and stands once it is gone, with its thumb on the on-screen joystick
// when there is one, else straight on the axes.
class AutopilotInGame : public FlowFixture, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    // A floating joystick as the main menu has it: a full-screen touch area, a ring and its knob.
    static JoystickF& OnScreenJoystick() {
        // Builds the tree from the outside in, canvas, area, ring, knob, and adds the joystick
        // last, when its ring and knob are already in place.
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        const auto widget = [](engine::Transform & parent, const char* name, engine::Vector2 size) -> auto& {
            engine::GameObject& object = engine::GameObject::Create(name);
            object.transform().SetParent(&parent, false);
            object.AddComponent<engine::RectTransform>().SetSizeDelta(size);
            return object.AddComponent<engine::Image>();
        };
        engine::Image& area = widget(canvas.transform(), "JoystickUI", {});
        // Anchors at opposite corners stretch the area over its parent. Its size delta is then an
        // addition to the parent's size, so the empty one passed above means exactly as large as
        // the canvas.
        area.rectTransform().SetAnchorMin({0, 0});
        area.rectTransform().SetAnchorMax({1, 1});
        engine::Image& ring = widget(area.transform(), "Ring", {260, 260});
        widget(ring.transform(), "Knob", {110, 110});
        return area.gameObject().AddComponent<JoystickF>();
    }
};

TEST_P(AutopilotInGame, HeadsForAPickupAndStandsOnceItIsGone) {
    const auto [withJoystick, coin] = GetParam();
    // The resolution is set before the joystick is built, and input is cleared so that nothing
    // pressed earlier counts as the autopilot's doing.
    engine::Screen::SetResolution(1080, 1920);
    engine::Input::Reset();
    JoystickF* joystick = withJoystick ? &OnScreenJoystick() : nullptr;
    ReturningPlayer();
    auto& centre = engine::GameObject::Create("CameraTarget").AddComponent<CameraTarget>();
    // The leading colons matter: the fixture derives from the gtest class of the same name, and
    // inside it a plain Test would mean that one.
    engine::GameObject::Create("MovePoint").AddComponent<::Test>().cameraTarget = &centre.transform();
    GameManager& game = MakeGame([&](GameManager& g) { g.cameraTarget = &centre; });
    ASSERT_FALSE(game.survivors.empty());
    Frames(2);  // the squad centre follows the squad
    // Ground, pickup and the distance walked are all measured from this copy, as the centre itself
    // moves on with the squad.
    const Vector3 squad = centre.transform().position();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.SetStatic(true);
    // The box is 1 thick and sits half a unit down, so its top is level with the squad. It reaches
    // 30 units each way, well past the pickup at 15.
    ground.transform().SetPosition(squad + Vector3{0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({60, 1, 60});
    engine::NavMesh::Bake();

    engine::GameObject& cage = engine::GameObject::Create(coin ? "Coin" : "Cage");
    // The coin carries no component of its own; its place under the money container is what marks
    // it. The cage is marked by its component instead.
    if (coin) {
        engine::GameObject& containers = engine::GameObject::Create("Containers");
        engine::GameObject& money = engine::GameObject::Create("MoneyBox");
        money.transform().SetParent(&containers.transform());
        containers.AddComponent<TransformParentManager>().moneyBox = &money.transform();
        cage.transform().SetParent(&money.transform());
    } else {
        cage.AddComponent<NewSurvivor>();
    }
    // Set after the parenting, as a world position. It is due north, so the sideways axis should
    // stay near 0.
    cage.transform().SetPosition(squad + Vector3{0, 0, 15});

    Autopilot pilot;
    // The autopilot ticks before the frame, so that the frame already runs on the input it has
    // just set. 30 rounds make half a second.
    const auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            pilot.Tick();
            Frames(1);
        }
    };
    play(30);
    // The goal is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(pilot.goal());
    EXPECT_EQ(*pilot.goal(), cage.transform().position());
    EXPECT_EQ(pilot.pressingJoystick(), withJoystick);
    if (joystick) {
        EXPECT_GT(joystick->inputVector.y, 0.9f) << "the knob is pushed towards the cage";
    }
    EXPECT_GT(engine::Input::GetAxis(engine::Input::kVertical), 0.9f) << "full stick towards the cage";
    EXPECT_NEAR(engine::Input::GetAxis(engine::Input::kHorizontal), 0.0f, 0.05f);
    EXPECT_GT(centre.transform().position().z - squad.z, 1.0f) << "the squad walks after the stick";

    // The reference must not be used after this. The autopilot has to notice by itself that its
    // goal is gone.
    engine::Destroy(cage);
    play(30);
    EXPECT_FALSE(pilot.goal());
    EXPECT_FALSE(pilot.pressingJoystick()) << "the thumb is lifted";
    EXPECT_EQ(engine::Input::GetAxis(engine::Input::kVertical), 0.0f) << "nothing left to walk to";
    // Screen and input are set through static calls and not through the fixture's world, so they
    // are put back by hand after the thumb is released.
    pilot.Release();
    engine::Screen::Reset();
    engine::Input::Reset();
}

// Two booleans combine to four runs. The pair true, false is named OnTheJoystickToACage. The first
// part is made a std::string because two plain literals cannot be joined with +.
INSTANTIATE_TEST_SUITE_P(Thumb, AutopilotInGame, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "OnTheJoystick" : "OnTheAxes") +
                                    (std::get<1>(info.param) ? "ToACoin" : "ToACage");
                         });

namespace {

class AutopilotBoosters : public FlowFixture {
protected:
    // Writes the stock into the player record, then makes the button on a sleeping object so that
    // its booster type is set before it wakes.
    AbilityButton& Button(BoosterType type, int stock) {
        for (BoostersData& entry : DataLoader::playerData.boosters)
            if (entry.type == type) entry.count = stock;
        engine::GameObject& object = engine::GameObject::Create(EnumName(type));
        object.SetActive(false);
        object.AddComponent<engine::Button>();
        auto& made = object.AddComponent<AbilityButton>();
        made.abilityType = type;
        object.SetActive(true);
        return made;
    }
    int Stock(BoosterType type) const { return loader->GetBoostersCount(type); }
};

TEST_F(AutopilotBoosters, SendsForASurvivorWhenTheSquadIsSmallAndKillsACrowd) {
    ReturningPlayer();
    auto& centre = engine::GameObject::Create("CameraTarget").AddComponent<CameraTarget>();
    GameManager& game = MakeGame([&](GameManager& g) { g.cameraTarget = &centre; });
    engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
    game.Go();
    Button(BoosterType::NewSurvivor, 2);
    Button(BoosterType::KillAll, 2);
    Frames(2);
    ASSERT_EQ(game.survivors.size(), 1u);

    Autopilot pilot;
    // Counts in seconds at 60 frames each, so 0.5 gives 30 rounds.
    const auto play = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            pilot.Tick();
            Frames(1);
        }
    };
    play(0.5);
    EXPECT_EQ(Stock(BoosterType::NewSurvivor), 1) << "a lone survivor calls for another";
    EXPECT_EQ(Stock(BoosterType::KillAll), 2) << "no crowd, no kill-all";

    const Vector3 at = centre.transform().position();
    // Puts exactly the crowd number of zombies about 5 units to the east, 0.1 apart so that no two
    // share a spot.
    for (int i = 0; i < Autopilot::kCrowd; ++i) {
        ZombieHuman& zombie = Zombie(1);
        zombie.transform().SetPosition(at + Vector3{5.0f + 0.1f * i, 0, 0});
    }
    // A booster was used a moment ago, so this wait outlasts the autopilot's pause by half a
    // second.
    play(Autopilot::kBoosterPause + 0.5);
    EXPECT_EQ(Stock(BoosterType::KillAll), 1) << "a crowd closing in";
    EXPECT_TRUE(game.zombies.empty());
    pilot.Release();
}

}  // namespace
