// The squad centre, upright children, the camera's field of view and the scenery components.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "battle/CameraRig.h"
#include "battle/CameraSO.h"
#include "battle/CameraTarget.h"
#include "battle/ClosedWall.h"
#include "battle/FloatingText.h"
#include "battle/FloatingTextUI.h"
#include "battle/HidingObject.h"
#include "battle/NoRotatable.h"
#include "battle/OnLevelUpFx.h"
#include "battle/SurvivorHuman.h"
#include "battle/Transparent.h"
#include "battle/TreeFx.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/TextMesh.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "services/LanguageManager.h"

using namespace engine;

namespace {

// One simulated frame. The tests never wait on a real clock; they pass time by stepping the world,
// so half a second is 30 steps.
constexpr double kFrame = 1.0 / 60.0;

// The world is a member of this base fixture, so it already exists when the constructor of a
// derived fixture creates its objects and steps the first frames.
class Scenery : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Adding a half rounds to the nearest frame. Without it, a quotient that comes out a hair
    // below a whole number would be cut down and lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    // An object with a collider, as a physics contact hands it over.
    static Collider& Touching(const std::string& name, const std::string& tag) {
        // The object has no part in a real contact: tests pass the returned collider straight to a
        // trigger handler, which can read the name and tag of its object.
        GameObject& object = GameObject::Create(name);
        object.tag = tag;
        return object.AddComponent<BoxCollider>();
    }

    World world;
};

// --- squad centre and upright children ------------------------------------------------------------

TEST_F(Scenery, SquadCentreIsTheAverageOfTheLiveSurvivors) {
    // A bare controller holding the live list; its own start-up is not needed here.
    GameObject& holder = GameObject::Create("GameManager");
    // Switched off before the component is added, which keeps the controller's start-up from
    // running. BecomeInstance is then called by hand, so that other components can still find it.
    holder.SetActive(false);
    GameManager& game = holder.AddComponent<GameManager>();
    game.BecomeInstance();
    auto& target = GameObject::Create("CameraTarget").AddComponent<CameraTarget>();
    // A spot away from the origin tells staying put apart from moving to a zero average of an
    // empty squad.
    target.transform().SetPosition({5, 5, 5});

    Frames(1);
    EXPECT_EQ(target.transform().position(), (Vector3{5, 5, 5})) << "no survivors: it stays";

    // The average is (0 + 4 + 2) / 3 = 2 in x and (0 + 0 + 6) / 3 = 2 in z. Once the third
    // survivor is gone, x is still 4 / 2 = 2 but z falls to 0.
    const Vector3 at[] = {{0, 0, 0}, {4, 0, 0}, {2, 0, 6}};
    std::vector<SurvivorHuman*> squad;
    for (const Vector3& p : at) {
        auto& s = GameObject::Create("Survivor").AddComponent<SurvivorHuman>();
        s.transform().SetPosition(p);
        squad.push_back(&s);
    }
    // Two frames let the survivors enter the list and the centre read it, whichever of them is
    // updated first.
    Frames(2);
    ASSERT_EQ(game.survivors.size(), 3u);
    EXPECT_EQ(target.transform().position(), (Vector3{2, 0, 2}));

    // A survivor destroyed while still listed no longer pulls the centre.
    Destroy(squad[2]->gameObject());
    Frames(2);
    EXPECT_EQ(target.transform().position(), (Vector3{2, 0, 0}));
}

TEST_F(Scenery, NoRotatableCancelsTheFlaggedAxesOfItsParent) {
    GameObject& parent = GameObject::Create("Fighter");
    parent.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
    GameObject& bar = GameObject::Create("HealthBar");
    // With false the bar keeps its local pose under the parent, so the pitch set next is measured
    // from the parent.
    bar.transform().SetParent(&parent.transform(), false);
    bar.transform().SetLocalEulerAngles({30, 0, 0});
    bar.AddComponent<NoRotatable>();

    Frames(1);
    const Vector3 angles = bar.transform().eulerAngles();
    EXPECT_NEAR(angles.y, 0, 1e-3) << "the yaw is cancelled";
    EXPECT_NEAR(angles.x, 30, 1e-3) << "the pitch keeps its local angle";

    // Turning the parent again shows that the yaw is cancelled as it changes, and not just once at
    // the start.
    parent.transform().SetRotation(Quaternion::Euler({0, 200, 0}));
    Frames(1);
    // A yaw near zero can also read as almost 360, so the shortest angle to zero is compared and
    // not the raw number.
    EXPECT_NEAR(Mathf::DeltaAngle(bar.transform().eulerAngles().y, 0), 0, 1e-3);
}

TEST_F(Scenery, CameraRigGlidesAfterTheSquadCentreAndComesToRest) {
    GameObject& centre = GameObject::Create("CameraTarget");
    auto& rig = GameObject::Create("CameraRig").AddComponent<CameraRig>();
    rig.target = &centre.transform();
    rig.offset = {0, 18, -12};
    // The first frame puts the rig straight on target plus offset, with no glide from where it was
    // created.
    Frames(1);
    EXPECT_EQ(rig.transform().position(), (Vector3{0, 18, -12})) << "starts on its spot";

    centre.transform().SetPosition({10, 0, 0});
    Frames(1);
    const float firstStep = rig.transform().position().x;
    EXPECT_GT(firstStep, 0);
    EXPECT_LT(firstStep, 10) << "eases rather than jumps";
    Seconds(3);
    // The comparison is exact, so the glide has to end on the spot itself and not merely close to
    // it.
    EXPECT_EQ(rig.transform().position(), (Vector3{10, 18, -12})) << "at rest on the new spot";
}

TEST_F(Scenery, LandscapeWidensTheFieldOfViewAndPortraitRestoresIt) {
    // Screen and input state is static and shared between tests, so it is reset here and put back
    // at the end.
    Input::Reset();
    Screen::SetResolution(1080, 1920);
    Input::SetDeviceOrientation(DeviceOrientation::Portrait);
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.tag = "MainCamera";
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 40;
    cameraObject.AddComponent<CameraSO>();
    Frames(2);
    EXPECT_EQ(camera.fieldOfView, 40);

    Screen::SetResolution(1920, 1080);
    Input::SetDeviceOrientation(DeviceOrientation::LandscapeLeft);
    Seconds(1);
    // The angle grows with the aspect ratio: 40 * 1920 / 1080 is about 71.1. Only the whole
    // degrees are compared, which leaves room for a change that stops just short of its goal.
    EXPECT_EQ(std::trunc(camera.fieldOfView), std::trunc(40.0f * 1920 / 1080));

    // Lying flat changes nothing.
    const float landscape = camera.fieldOfView;
    Input::SetDeviceOrientation(DeviceOrientation::FaceUp);
    // The screen is still landscape here; a device lying flat tells nothing about how it is held,
    // so the angle must stay exactly the same.
    Seconds(0.5);
    EXPECT_EQ(camera.fieldOfView, landscape);

    Screen::SetResolution(1080, 1920);
    Input::SetDeviceOrientation(DeviceOrientation::PortraitUpsideDown);
    Seconds(1);
    // Any value from 40 up to just under 41 passes, for the same reason as in landscape.
    EXPECT_EQ(std::trunc(camera.fieldOfView), 40);
    Screen::Reset();
    Input::Reset();
}

// --- fading obstacles and trees -------------------------------------------------------------------

class FadingObstacles : public Scenery {
protected:
    // Sets up one obstacle with two colliders and a fade volume without a collider of its own; the
    // tests report entering and leaving by calling the volume's handlers.
    FadingObstacles() {
        volume = &GameObject::Create("FadeVolume").AddComponent<Transparent>();
        volume->shader = Shader::Find("Unlit/Transparent");
        obstacle = &GameObject::Create("House");
        // The tag is what makes the volume accept an object as an obstacle.
        obstacle->tag = Transparent::kObstacleTag;
        renderer = &obstacle->AddComponent<MeshRenderer>();
        first = &obstacle->AddComponent<BoxCollider>();
        second = &obstacle->AddComponent<BoxCollider>();
        Frames(1);
    }
    // The fade is read from the red channel of the material's colour: 1 is full brightness, and a
    // faded obstacle is down to between 0.2 and 0.3.
    float Brightness() { return renderer->material().color.r; }
    std::string ShaderName() { return renderer->material().shader.name; }

    Transparent* volume;
    GameObject* obstacle;
    MeshRenderer* renderer;
    Collider* first;
    Collider* second;
};

TEST_F(FadingObstacles, ObstacleFadesWhileInsideAndComesBackOpaque) {
    volume->OnTriggerEnter(*first);
    EXPECT_EQ(ShaderName(), "Unlit/Transparent");
    Seconds(0.5);
    EXPECT_LE(Brightness(), 0.3f);
    // The lower bound matters as well: the obstacle must stay faintly bright and not go to black.
    EXPECT_GT(Brightness(), 0.2f);

    volume->OnTriggerExit(*first);
    Seconds(0.5);
    EXPECT_EQ(Brightness(), 1.0f);
    // Coming back means more than regaining brightness: the opaque shader must be in place again
    // and the entry dropped from the volume's list.
    EXPECT_EQ(ShaderName(), Transparent::kOpaqueShader);
    EXPECT_TRUE(volume->objects.empty());
}

TEST_F(FadingObstacles, ObstacleWithTwoCollidersFadesBackOnlyWhenBothLeft) {
    volume->OnTriggerEnter(*first);
    volume->OnTriggerEnter(*second);
    Seconds(0.5);
    // The volume has to keep track of the colliders inside. If the first exit already counted for
    // the whole house, it would light up while part of it was still in the way.
    volume->OnTriggerExit(*first);
    Seconds(0.5);
    EXPECT_LE(Brightness(), 0.3f) << "one collider is still inside";
    volume->OnTriggerExit(*second);
    Seconds(0.5);
    EXPECT_EQ(Brightness(), 1.0f);
}

TEST_F(FadingObstacles, ReenteringWhileFadingBackFadesOutAgain) {
    volume->OnTriggerEnter(*first);
    Seconds(0.5);
    volume->OnTriggerExit(*first);
    Frames(6);  // half-way back
    // The obstacle returns before its fade back has finished, so the running fade has to turn
    // round. Otherwise it would end up opaque while still inside.
    volume->OnTriggerEnter(*first);
    Seconds(0.5);
    EXPECT_LE(Brightness(), 0.3f);
    EXPECT_EQ(ShaderName(), "Unlit/Transparent");
}

TEST_F(FadingObstacles, OtherObjectsAreIgnored) {
    Collider& survivor = Touching("Survivor", "Survivor");
    // The survivor gets a renderer so that an unwanted change of shader would have something to
    // show on.
    survivor.gameObject().AddComponent<MeshRenderer>();
    volume->OnTriggerEnter(survivor);
    EXPECT_TRUE(volume->objects.empty());
    EXPECT_NE(survivor.gameObject().GetComponent<MeshRenderer>()->material().shader.name,
              "Unlit/Transparent");
}

TEST_F(Scenery, TreeBurstsForSurvivorsOnly) {
    GameObject& tree = GameObject::Create("Tree");
    auto& fx = tree.AddComponent<TreeFx>();
    GameObject& leaves = GameObject::Create("Leaves");
    leaves.transform().SetParent(&tree.transform());
    // The leaves stay inactive while the particle system is set up, so that playOnAwake is already
    // false when they are switched on and the burst can't start by itself.
    leaves.SetActive(false);
    auto& burst = leaves.AddComponent<ParticleSystem>();
    burst.playOnAwake = false;
    burst.loop = false;
    burst.duration = 1;
    leaves.SetActive(true);
    Frames(1);

    fx.OnTriggerEnter(Touching("Zombie", "Zombie"));
    EXPECT_FALSE(burst.isPlaying());
    Collider& survivor = Touching("Survivor", "Survivor");
    fx.OnTriggerEnter(survivor);
    EXPECT_TRUE(burst.isPlaying());
    // No frame has passed since the first touch, so the one-second burst is still playing. The
    // play count reveals a restart that isPlaying alone couldn't show.
    fx.OnTriggerEnter(survivor);
    EXPECT_EQ(burst.playCount(), 1) << "a playing burst is not restarted";
}

// --- level gates ----------------------------------------------------------------------------------

class LevelGates : public Scenery {
protected:
    LevelGates() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name holds the test's name and the process id, so tests running side by side
        // don't share stored preferences.
        dataDir = std::filesystem::temp_directory_path() / "vexlings_battle" /
                  (std::string("LevelGates.") + info->name() + "-" + std::to_string(::getpid()));
        // Leftovers in a folder of the same name are removed first, so each test starts without
        // stored values.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        // Opened before the language manager is created, so that any preference it reads or writes
        // belongs to this folder.
        PlayerPrefs::Open(dataDir);
        language = &GameObject::Create("LanguageManager").AddComponent<LanguageManager>();
        language->SetCurrentLanguage(LanguageNumbers::English);
    }
    ~LevelGates() override {
        // The preferences are let go before their folder is deleted beneath them.
        PlayerPrefs::Reset();
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;
    LanguageManager* language;
};

TEST_F(LevelGates, ClosedWallShowsItsLevelAndGoesOnceItIsReached) {
    GameObject& wall = GameObject::Create("Wall");
    auto& gate = wall.AddComponent<ClosedWall>();
    gate.levelRequired = 5;
    gate.rotateTextRuntime = true;
    GameObject& holder = GameObject::Create("TextHolder");
    holder.transform().SetParent(&wall.transform());
    // The holder starts out turned by 45 degrees, so the checks below can tell that the wall has
    // straightened its text.
    holder.transform().SetRotation(Quaternion::Euler({0, 45, 0}));
    auto& text = holder.AddComponent<TextMesh>();
    holder.AddComponent<MeshRenderer>();
    gate.levelText = &text;
    gate.canvasRect = &holder.transform();
    Frames(1);

    EXPECT_EQ(text.text, "Reach level 5 to unlock");
    EXPECT_EQ(text.font, language->currentLanguage().font);
    const Vector3 tilt = holder.transform().eulerAngles();
    EXPECT_NEAR(tilt.x, ClosedWall::kTextTilt, 1e-3);
    EXPECT_NEAR(Mathf::DeltaAngle(tilt.y, 0), 0, 1e-3);

    const Ref<ClosedWall> gateRef(gate);
    // Levels 1 to 4 leave the wall standing and level 5 removes it. The loop must end there,
    // because the next pass would call Check through an empty reference.
    for (int level = 1; level <= 5; ++level) {
        gateRef->Check(level);
        Frames(1);
        EXPECT_EQ(gateRef.get() != nullptr, level < 5) << "level " << level;
    }
}

TEST_F(LevelGates, HidingObjectShowsFromItsLevel) {
    GameObject& sign = GameObject::Create("Sign");
    auto& hiding = sign.AddComponent<HidingObject>();
    hiding.showOnLevel = 3;
    // The last case goes back from 7 to 2, which shows that the object is hidden again and that
    // the decision rests on the level passed in, not on having been shown before.
    const struct {
        int level;
        bool shown;
    } cases[] = {{1, false}, {3, true}, {7, true}, {2, false}};
    for (const auto& c : cases) {
        hiding.UpdateObject(c.level);
        EXPECT_EQ(sign.activeSelf(), c.shown) << "level " << c.level;
    }
}

// --- rising amounts and the level-up effect -------------------------------------------------------

TEST_F(Scenery, FloatingTextRisesFadesAndGoes) {
    GameObject& object = GameObject::Create("FloatingText");
    object.transform().SetPosition({1, 0, 2});
    auto& floating = object.AddComponent<FloatingText>();
    GameObject& label = GameObject::Create("Label");
    label.transform().SetParent(&object.transform(), false);
    auto& mesh = label.AddComponent<TextMesh>();
    floating.textMesh = &mesh;
    floating.SetText("300");
    EXPECT_EQ(mesh.text, "300");

    Frames(1);
    EXPECT_NEAR(mesh.transform().eulerAngles().x, FloatingText::kTextTilt, 1e-3);
    Seconds(0.5);
    // It rises three units a second, so about 1.5 after half a second. The tolerance covers the
    // single frame stepped before.
    EXPECT_NEAR(object.transform().position().y, 3.0f * 0.5f, 0.1f);
    // The label keeps a fixed lift above the rising object, so both have to move together.
    EXPECT_NEAR(mesh.transform().position().y, object.transform().position().y + FloatingText::kTextLift,
                1e-4);
    // Alpha falls from 1 to 0 in about a second: 31 frames in, it is close to 0.48.
    EXPECT_NEAR(mesh.color.a, 0.5f, 0.05f);
    // The reference turns empty when the object is destroyed, so it can be tested after the point
    // where a plain pointer would dangle.
    const Ref<FloatingText> ref(floating);
    // Altogether 67 frames have now passed, about 1.1 seconds, which is beyond the one-second
    // fade.
    Seconds(0.6);
    EXPECT_FALSE(ref) << "gone once fully transparent";
}

TEST_F(Scenery, FloatingTextUIRisesOnTheCanvasAndGoes) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& object = GameObject::Create("Amount");
    object.transform().SetParent(&canvas.transform(), false);
    auto& floating = object.AddComponent<FloatingTextUI>();
    auto& text = object.AddComponent<Text>();
    floating.text = &text;
    const Vector2 start = text.rectTransform().anchoredPosition();
    Frames(1);
    Seconds(0.5);
    // At 160 canvas units a second, half a second plus the first frame gives about 82.7, measured
    // from wherever the text was anchored at the start.
    EXPECT_NEAR(text.rectTransform().anchoredPosition().y - start.y, 160.0f * (0.5f + kFrame), 1.0f);
    const Ref<FloatingTextUI> ref(floating);
    Seconds(0.6);
    EXPECT_FALSE(ref);
}

TEST_F(Scenery, LevelUpEffectPlaysHalfASecondLater) {
    auto& levelUp = GameObject::Create("LevelUp").AddComponent<OnLevelUpFx>();
    GameObject& fxObject = GameObject::Create("Fx");
    // Inactive until playOnAwake is off, so the effect can only be started by Play.
    fxObject.SetActive(false);
    auto& fx = fxObject.AddComponent<ParticleSystem>();
    fx.playOnAwake = false;
    fxObject.SetActive(true);
    levelUp.fx = &fx;
    Frames(1);
    levelUp.Play();
    // The two waits lie on either side of the half second: still silent at 0.4, playing by 0.6.
    Seconds(0.4);
    EXPECT_FALSE(fx.isPlaying());
    Seconds(0.2);
    EXPECT_TRUE(fx.isPlaying());
}

}  // namespace
