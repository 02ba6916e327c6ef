// A launch's first scenes and the loading screens: the first-run notice, the wait for the camera to
// settle (bounded), the ring of loading images, and the in-game overlay.
#include <gtest/gtest.h>

#include <optional>

#include "battle/CameraRig.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "flow/JudgeIsFirst.h"
#include "flow/Loading.h"
#include "flow/LoadingRing.h"
#include "flow/LoadingScene.h"
#include "tests/support/FreshPlayer.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Moves its object a little every physics tick: a camera that never comes to rest.
class Drifter : public engine::Component {
public:
    void FixedUpdate() override { transform().SetPosition(transform().position() + Vector3{0.1f, 0, 0}); }
};

// Runs the camera wait as a routine of its own.
class CameraWaiter : public engine::Component {
public:
    bool atRest = false;
    void Start() override { StartCoroutine(LoadingScene::WaitForCamera(atRest)); }
};

class LoadingTest : public ::testing::Test {
protected:
    LoadingTest() { world.emplace(engine::WorldOptions{.seed = 5}); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(1.0 / 60.0);
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // A notice scene as the first scene has it, leading to a scene registered at build index 1,
    // stepped `frames` frames: its first frame runs the judge's Start.
    JudgeIsFirst& Notice(int frames = 3) {
        engine::SceneManager::RegisterScene(
            "Next", [](engine::Scene&) {}, JudgeIsFirst::kNextScene);
        engine::GameObject& object = engine::GameObject::Create("Notice");
        object.SetActive(false);
        JudgeIsFirst& judge = object.AddComponent<JudgeIsFirst>();
        panel = &engine::GameObject::Create("Panel");
        panel->SetActive(false);
        judge.Notice = panel;
        object.SetActive(true);
        Frames(frames);
        return judge;
    }

    static bool NextLoaded() {
        const engine::Scene* next = engine::SceneManager::GetSceneByName("Next");
        return next && next->isLoaded();
    }

    FreshPlayer player{"vexlings_loading"};
    std::optional<engine::World> world;
    engine::GameObject* panel = nullptr;
};

TEST_F(LoadingTest, TheNoticeWaitsOnTheFirstLaunchOnlyAndIsRemembered) {
    JudgeIsFirst& first = Notice();
    EXPECT_EQ(first.isFirst, 1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(NextLoaded()) << "the first launch waits for the player";
    first.Quit();
    Frames(3);
    EXPECT_FALSE(NextLoaded()) << "the notice has no way out";

    first.setIsFirst();
    first.JumpScene();
    Frames(3);
    EXPECT_TRUE(NextLoaded());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(JudgeIsFirst::kIsFirstKey), 0);

    // The next launch reads the store afresh and moves on without showing the notice.
    world.reset();
    world.emplace(engine::WorldOptions{.seed = 5});
    // Moving on unloads the notice scene, judge and panel with it: look at them before that.
    JudgeIsFirst& second = Notice(1);
    const engine::Ref<JudgeIsFirst> judge(second);
    const engine::Ref<engine::GameObject> shown(panel);
    EXPECT_EQ(second.isFirst, 0);
    EXPECT_FALSE(panel->activeSelf());
    Frames(2);
    EXPECT_TRUE(NextLoaded());
    EXPECT_FALSE(judge) << "the notice scene was left";
    EXPECT_FALSE(shown);
}

TEST_F(LoadingTest, TheCameraWaitEndsAtRestAtItsBoundOrAtOnceWithoutARig) {
    struct Case {
        const char* name;
        bool rig;
        bool drifting;
        double before;  // seconds by which the wait must not be over yet
        double after;   // ... and must be over
        bool warns;
    };
    const Case cases[] = {
        {"a rig at rest", true, false, 0, 0.2, false},
        {"a rig that never settles", true, true, LoadingScene::kCamWaitLimit - 0.5,
         LoadingScene::kCamWaitLimit + 0.5, true},
        {"no rig", false, false, 0, 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world.emplace(engine::WorldOptions{.seed = 5});
        engine::LogCapture log;
        if (c.rig) {
            engine::GameObject& rig = engine::GameObject::Create("Rig");
            rig.AddComponent<CameraRig>().followSharpness = 0;
            if (c.drifting) rig.AddComponent<Drifter>();
        }
        CameraWaiter& waiter = engine::GameObject::Create("Waiter").AddComponent<CameraWaiter>();
        if (c.before > 0) {
            Seconds(c.before);
            EXPECT_FALSE(waiter.atRest);
        }
        Seconds(c.after - c.before);
        EXPECT_TRUE(waiter.atRest);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "Loading: "), c.warns);
    }
}

TEST_F(LoadingTest, EightImagesTurnInARingEachShrinkingBehindTheNext) {
    LoadingRing ring;
    for (int i = 0; i < 8; ++i) {
        engine::GameObject& object = engine::GameObject::Create("Image" + std::to_string(i));
        object.AddComponent<engine::RectTransform>().SetSizeDelta({120, 120});
        ring.images.push_back(&object.AddComponent<engine::Image>());
    }
    ring.Prepare();
    EXPECT_EQ(ring.startSize, (Vector2{120, 120}));
    EXPECT_EQ(ring.images[3]->rectTransform().sizeDelta(), Vector2{}) << "all start hidden";

    for (int step = 0; step < 9; ++step) ring.Step();
    EXPECT_EQ(ring.currentImg, 1) << "0 to 7, then 0 again";
    EXPECT_EQ(ring.images[0]->rectTransform().sizeDelta(), (Vector2{120, 120}));
    EXPECT_FALSE(ring.shrinking(0));
    EXPECT_TRUE(ring.shrinking(7)) << "the one before shrinks away";

    ring.Shrink(1.0f);
    EXPECT_FLOAT_EQ(ring.images[7]->rectTransform().sizeDelta().x, 120 - LoadingRing::kShrinkSpeed);
    EXPECT_FLOAT_EQ(ring.images[7]->color.a, 0.0f);
    ring.Shrink(1.0f);
    EXPECT_FLOAT_EQ(ring.images[7]->rectTransform().sizeDelta().x, 0.0f);
    ring.Shrink(1.0f);
    EXPECT_FALSE(ring.shrinking(7)) << "gone: it stops";
}

TEST_F(LoadingTest, TheOverlayFadesOutInRealTimeAndAHiddenOneIgnoresTheEnd) {
    engine::GameObject& object = engine::GameObject::Create("Overlay");
    Loading& overlay = object.AddComponent<Loading>();
    engine::GameObject& back = engine::GameObject::Create("Back");
    overlay.backGround = &back.AddComponent<engine::Image>();
    object.SetActive(false);

    overlay.EndLoading();
    Frames(5);
    EXPECT_FALSE(overlay.shown()) << "nothing to end";

    overlay.StartLoading();
    EXPECT_TRUE(overlay.shown());
    EXPECT_GT(overlay.backGround->color.a, 1.0f);
    engine::Time::SetTimeScale(0.0f);  // a frozen game must not hold the overlay
    overlay.EndLoading();
    Seconds(3.0);
    EXPECT_FALSE(overlay.shown());
    EXPECT_LE(overlay.backGround->color.a, 0.0f);
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
