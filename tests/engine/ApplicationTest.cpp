// Application services, layer names, systems' hooks and the run's determinism.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/HeadlessLoop.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/System.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // The name pointer is stored as it is, so it has to outlive the guard; the tests pass string
    // literals. old_ stays empty when the variable was not set, which keeps "unset" apart from
    // "set to nothing".
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    // Puts back the state found by the constructor, whatever Set did in between. A variable that
    // did not exist is removed again instead of being left behind with some value.
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A null value removes the variable. setenv must not be given a null, hence the branch.
    void Set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ApplicationTest, PersistentDataPathFollowsOverrideThenEnvironmentThenXdg) {
    // The guards restore all three variables when the test leaves scope, even if an expectation
    // fails.
    EnvGuard data("VEXLINGS_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    data.Set(nullptr);
    xdg.Set(nullptr);
    home.Set("/home/player");
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/vexlings");
    // HOME is still set here, so this shows that XDG_DATA_HOME wins over it. The trailing slash
    // must not double: "/xdg/" gives "/xdg/vexlings".
    xdg.Set("/xdg/");
    EXPECT_EQ(Application::persistentDataPath(), "/xdg/vexlings");
    // This variable names the data directory itself, so no "vexlings" is appended as it is for the
    // XDG and HOME paths.
    data.Set("/env/data");
    EXPECT_EQ(Application::persistentDataPath(), "/env/data");
    // The path set in code wins over VEXLINGS_DATA_DIR, which still holds "/env/data". The
    // trailing slash is dropped here too.
    Application::SetPersistentDataPath("/flag/dir/");
    EXPECT_EQ(Application::persistentDataPath(), "/flag/dir");
    Application::SetPersistentDataPath("");
}

struct PauseListener : Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

TEST(ApplicationTest, PauseReachesActiveComponentsAndReachabilityIsSettable) {
    World world;
    auto& awake = GameObject::Create("awake").AddComponent<PauseListener>();
    GameObject& hidden = GameObject::Create("hidden");
    // The object is made inactive before the component is added, so the listener is never active
    // during this test and must hear neither notification.
    hidden.SetActive(false);
    auto& asleep = hidden.AddComponent<PauseListener>();
    Application::NotifyPause(true);
    Application::NotifyPause(false);
    EXPECT_EQ(awake.seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(asleep.seen.empty());

    Application::SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    // Reachability is static state that outlives this test, so it is set back to a connected
    // value.
    Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(ApplicationTest, LayerNamesComeFromTheLayersFile) {
    const std::string file = testing::TempDir() + "layers.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadNames reads it. Entries 40 and "x" are the ones that must be refused.
    std::ofstream(file) << R"({"8": "Zombie", "9": "Survivor", "40": "Nope", "x": "Bad"})";
    LogCapture capture;
    LayerMask::LoadNames(file);
    EXPECT_EQ(LayerMask::NameToLayer("Zombie"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "Survivor");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "entry '40'"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "entry 'x'"));
    // Layers 8 and 9 give 256 | 512 = 768. The unknown name adds no bit and only logs a warning.
    EXPECT_EQ(LayerMask::GetMask({"Zombie", "Survivor", "Missing"}), (1 << 8) | (1 << 9));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'Missing'"));
    // Loading replaces the earlier names instead of adding to them: "Zombie" was 8 a moment ago
    // and must now be unknown.
    LayerMask::LoadNames(testing::TempDir() + "no-such-layers.json");
    EXPECT_EQ(LayerMask::NameToLayer("Zombie"), -1) << "a missing file leaves the built-ins";
    // Other tests of this program see the game's own layer names again.
    LayerMask::LoadNames(Application::contentPath() + "/layers.json");
}

// All hooks write to one list, so the test checks the order between different hooks as well as the
// calls themselves.
struct Recorder : System {
    std::vector<std::string> log;
    void OnFixedStep(float dt) override {
        // The step is written in whole milliseconds to keep the text free of float digits: 0.02 s
        // becomes "fixed 20".
        log.push_back("fixed " + std::to_string(static_cast<int>(dt * 1000)));
    }
    void OnFrame(float) override { log.push_back("frame"); }
    void OnSceneLoaded(Scene& s) override { log.push_back("loaded " + s.name()); }
    void OnSceneUnloaded(Scene& s) override { log.push_back("unloaded " + s.name()); }
    void OnObjectDestroyed(GameObject& o) override { log.push_back("destroyed " + o.name); }
};

TEST(ApplicationTest, SystemsHearTicksScenesAndDestroyedObjects) {
    World world;
    Recorder& r = world.AddSystem<Recorder>();
    // Comparing addresses proves that the existing system is returned and no second Recorder is
    // made.
    EXPECT_EQ(&world.GetOrAddSystem<Recorder>(), &r);
    SceneManager::RegisterScene("Room", [](Scene&) { GameObject::Create("chair"); });
    SceneManager::LoadScene("Room");
    // 0.03 s holds one fixed step of 0.02 s, with 0.01 s left over. The later Step(0.0) therefore
    // adds a frame but no fixed step, and the unload shows up after that frame.
    world.Step(0.03);
    SceneManager::UnloadSceneAsync("Room");
    world.Step(0.0);
    EXPECT_EQ(r.log, (std::vector<std::string>{"loaded Room", "fixed 20", "frame", "frame", "unloaded Room",
                                               "destroyed chair"}));
}

// Spawns at random places and records what happened, frame by frame.
struct Spawner : Component {
    // Borrowed pointer that Update dereferences without a check, so it must be set before the
    // first frame; RunWithSeed does so right after adding the component.
    std::vector<std::string>* trace = nullptr;
    void Update() override {
        // Whether an object spawns decides how many further random values are drawn. One differing
        // draw thus shifts everything after it, which makes the trace sensitive to small
        // differences.
        if (Random::value() < 0.3f) {
            GameObject& o = GameObject::Create("s" + std::to_string(Random::Range(0, 1000)));
            o.transform().SetLocalPosition(Random::insideUnitSphere() * 10.0f);
        }
        // One value is drawn per object found, so the order of the search results affects the run
        // too. The root is tagged "Root" and so cannot be picked and destroy its own Spawner.
        for (GameObject* o : GameObject::FindGameObjectsWithTag("Untagged"))
            if (Random::Range(0, 20) == 0) Destroy(*o);
        trace->push_back(std::to_string(Time::frameCount()) + ":" +
                         std::to_string(World::current()->objectCount()));
    }
};

std::vector<std::string> RunWithSeed(std::uint64_t seed) {
    // Declared before the world so that it is destroyed after it: the Spawner keeps a pointer to
    // this vector.
    std::vector<std::string> trace;
    World world{WorldOptions{.seed = seed}};
    GameObject& root = GameObject::Create("root");
    root.tag = "Root";
    root.AddComponent<Spawner>().trace = &trace;
    HeadlessLoop(world).RunFrames(300);
    // The surviving names are added after the 300 frame entries, so two runs must agree on which
    // objects remain and in what order, not just on how many. Empty slots are skipped.
    for (const auto& o : world.objects())
        if (o) trace.push_back(o->name);
    return trace;
}

TEST(ApplicationTest, ARunIsTheSameForTheSameSeed) {
    EXPECT_EQ(RunWithSeed(42), RunWithSeed(42));
    // Guards against a trace that ignores the seed, which would pass the first check without
    // proving anything.
    EXPECT_NE(RunWithSeed(42), RunWithSeed(43));
}

}  // namespace
