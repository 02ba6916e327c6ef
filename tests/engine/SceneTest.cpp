// Scenes: asynchronous loads with held activation, single and additive modes, unloading, the
// keep-alive scene, and scenes from content files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "tests/engine/TestWalker.h"

using namespace engine;

namespace {

// Shared by the tests in this file, so SetUp clears it; the entries come from Marker, as
// name.Awake or name.OnDestroy in the order they happen.
std::vector<std::string> g_events;

struct Marker : Component {
    void Awake() override { g_events.push_back(gameObject().name + ".Awake"); }
    void OnDestroy() override { g_events.push_back(gameObject().name + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    // The world member is constructed before SetUp runs, so the scenes are registered with a world
    // in place. Each builder keeps its own copy of the name pointer, which points to a string
    // literal and stays valid when a load runs the builder later.
    void SetUp() override {
        g_events.clear();
        for (const char* name : {"Menu", "Level"})
            SceneManager::RegisterScene(name, [name](Scene&) {
                GameObject::Create(std::string(name) + " object").AddComponent<Marker>();
            });
    }
    void Frame() { world.Step(1.0 / 60.0); }
    static bool Exists(const char* name) { return GameObject::Find(name) != nullptr; }

    World world{WorldOptions{.seed = 1, .contentPath = VEXLINGS_TEST_DATA "/engine/content"}};
};

TEST_F(SceneTest, AdditiveLoadWithHeldActivationWaitsAtNinetyPercent) {
    SceneManager::LoadScene("Menu");
    Scene& menu = SceneManager::GetActiveScene();
    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    // Has to be cleared before the first frame: the load would otherwise finish and activate
    // there, as an unheld request does.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress(), 0.0f);
    // Progress stops at 0.9 however many of these frames pass; the last tenth stands for
    // activation, which creates the objects and makes the scene findable by name.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(Exists("Level object"));
    EXPECT_EQ(SceneManager::GetSceneByName("Level"), nullptr);

    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(Exists("Level object"));
    EXPECT_TRUE(Exists("Menu object"));
    EXPECT_EQ(&SceneManager::GetActiveScene(), &menu) << "an additive load leaves the active scene";
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(SceneTest, AsyncLoadIsNeverDoneInTheFrameItWasRequested) {
    struct Loader : Component {
        AsyncOperationPtr op;
        void Update() override {
            // Requests only once. Without this check the second Update would replace op with a
            // new, unfinished operation and the final isDone would fail.
            if (!op) {
                op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
                EXPECT_FALSE(op->isDone());
            }
        }
    };
    auto& loader = GameObject::Create("loader").AddComponent<Loader>();
    // The request is made in the middle of this step, and the step must not complete it. A request
    // made between steps completes in the next one.
    Frame();
    EXPECT_FALSE(loader.op->isDone());
    EXPECT_FALSE(Exists("Level object"));
    Frame();
    EXPECT_TRUE(loader.op->isDone());
    EXPECT_TRUE(Exists("Level object"));
}

TEST_F(SceneTest, SingleLoadUnloadsOtherScenesButNotKeptObjects) {
    SceneManager::LoadScene("Menu");
    GameObject& kept = GameObject::Create("kept");
    kept.AddComponent<Marker>();
    GameObject& child = GameObject::Create("kept child");
    child.transform().SetParent(&kept.transform());
    DontDestroyOnLoad(child);  // keeps the whole root
    GameObject::Create("doomed").AddComponent<Marker>();
    // Drops the Awake entries of the setup, so that the final comparison covers the load alone.
    g_events.clear();

    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Level");
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    // The keep-alive scene isn't counted, although it holds the kept objects by now.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_FALSE(Exists("doomed"));
    EXPECT_FALSE(Exists("Menu object"));
    EXPECT_TRUE(Exists("kept"));
    EXPECT_TRUE(Exists("kept child"));
    EXPECT_EQ(kept.scene(), world.keepAliveScene());
    // The new scene wakes before the old one's objects are destroyed. The kept object has a Marker
    // too, so the missing kept.OnDestroy shows that it survived.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"Level object.Awake", "Menu object.OnDestroy", "doomed.OnDestroy"}));
}

TEST_F(SceneTest, UnloadTakesTheScenesObjectsAndHandsOverTheActiveScene) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    Scene* level = SceneManager::GetSceneByName("Level");
    GameObject& container = level->GetRootGameObjects().front()->transform().gameObject();
    GameObject& template_ = Templates::Create("Spawned");
    // Menu is still the active scene here, so the copy is in Level only because of its parent.
    GameObject& spawned = Instantiate(template_, &container.transform());
    EXPECT_EQ(spawned.scene(), level) << "a copy belongs to its parent's scene";
    // A Ref turns false when its object is destroyed, so it can be tested after the unload; the
    // plain reference can't.
    Ref<GameObject> spawnedRef = spawned;

    AsyncOperationPtr op = SceneManager::UnloadSceneAsync("Menu");
    EXPECT_FALSE(op->isDone());
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(Exists("Menu object"));
    EXPECT_EQ(&SceneManager::GetActiveScene(), level);

    SceneManager::UnloadSceneAsync("Level");
    Frame();
    EXPECT_FALSE(spawnedRef);
    EXPECT_NE(Templates::Get("Spawned"), nullptr) << "templates belong to no scene";
}

TEST_F(SceneTest, CallbacksSeeAWokenSceneAndCanBeRemoved) {
    std::vector<std::string> seen;
    // The last event is read inside the callback: finding the new object's Awake there shows that
    // the objects were woken before the callback ran.
    int loaded = SceneManager::AddSceneLoaded([&](Scene& s, LoadSceneMode mode) {
        seen.push_back(s.name() + (mode == LoadSceneMode::Additive ? "+" : "") + " after " + g_events.back());
    });
    SceneManager::AddSceneUnloaded([&](Scene& s) { seen.push_back("unloaded " + s.name()); });
    SceneManager::LoadScene("Menu");
    SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    Frame();
    SceneManager::RemoveCallback(loaded);
    // The unload waits for the next frame while the load on the next line runs at once, so for a
    // moment two scenes are named Level. The removed callback would have added a second Level+
    // entry; the unload adds its own entry in Frame.
    SceneManager::UnloadSceneAsync("Level");
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Menu after Menu object.Awake",
                                              "Level+ after Level object.Awake", "unloaded Level"}));
}

TEST_F(SceneTest, ContentScenesLoadByNameOrBuildIndexWithReferencesAndTemplates) {
    LogCapture capture;
    EXPECT_EQ(SceneManager::SceneNameAt(1), "Yard");
    Scene* yard = SceneManager::LoadScene(1);
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->buildIndex(), 1);
    std::vector<GameObject*> roots = yard->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 3u);

    GameObject& gate = *roots[0];
    EXPECT_EQ(gate.tag, "Finish");
    EXPECT_EQ(gate.layer(), 9);
    EXPECT_TRUE(gate.isStatic());
    Transform* hinge = gate.transform().Find("Hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_NEAR(hinge->position().y, 2.0f, 1e-5f);

    GameObject& guard = *roots[1];
    EXPECT_EQ(guard.name, "Guard");
    EXPECT_EQ(guard.layer(), 8) << "from its template";
    EXPECT_EQ(guard.components().size(), 1u) << "an override edits the template's component";
    EXPECT_EQ(guard.transform().position(), (Vector3{1, 0, 2}));
    EXPECT_NE(guard.transform().Find("Model"), nullptr);
    // The override names an object of the scene; untouched fields keep the template's values.
    auto* walker = dynamic_cast<TestWalker*>(guard.components()[0].get());
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->speed, 7.5f);
    // The hinge belongs to the gate, another root, so the reference crosses object trees within
    // the scene.
    EXPECT_EQ(walker->model.get(), hinge);
    EXPECT_EQ(walker->steps, (std::vector<int>{1, 2, 3}));

    GameObject& sleeper = *roots[2];
    EXPECT_FALSE(sleeper.activeSelf());
    EXPECT_FALSE(sleeper.components()[0]->enabled());
    // The text after << is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

TEST_F(SceneTest, UnknownOrBrokenScenesFailWithAnErrorAndLoadNothing) {
    LogCapture capture;
    // An unknown name still returns an operation, already done and failed before any frame, so
    // callers can poll it like any other.
    AsyncOperationPtr missing = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(missing->isDone());
    EXPECT_TRUE(missing->failed());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Scene 'Nowhere' couldn't be loaded"));
    EXPECT_EQ(SceneManager::LoadScene(7), nullptr);

    // Here the scene's file is found but doesn't parse. The failure is read after a frame, and no
    // half-loaded scene may be left under the name.
    AsyncOperationPtr broken = SceneManager::LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Frame();
    EXPECT_TRUE(broken->isDone());
    EXPECT_TRUE(broken->failed());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Broken.json: not valid JSON"));
    EXPECT_EQ(SceneManager::GetSceneByName("Broken"), nullptr);

    AsyncOperationPtr unload = SceneManager::UnloadSceneAsync("Nowhere");
    EXPECT_TRUE(unload->failed());
}

}  // namespace
