// Lifecycle order, activation, destruction at the end of the frame, and stale-safe references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Every component in this file that logs appends here, so the order of the lines is the order in
// which the hooks ran. It is global and outlives each test's World.
std::vector<std::string> g_log;

// Writes "<object>.<hook>" for every hook; optional actions run inside hooks.
class Probe : public Component {
public:
    // An active object's component has had Awake and OnEnable by the time AddComponent returns, so
    // an action set on the returned reference is in time only for the later hooks.
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onDestroy;

    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start", onStart); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    // The line is written before the action runs. Hooks that the action triggers on other objects
    // therefore log after this one, and an action that throws still leaves its own line behind.
    // Hooks without an action pass an empty std::function, which tests false.
    void Note(const char* hook, const std::function<void(Probe&)>& action = {}) {
        g_log.push_back(gameObject().name + "." + hook);
        if (action) action(*this);
    }
};

// A manager singleton as the game writes them.
struct Manager : Component {
    // Static, so it is shared by all Worlds and outlives each of them; a World that left it set
    // would make the next World's first Manager look like a second copy.
    static inline Manager* instance = nullptr;
    void Awake() override { ClaimInstance(instance, SecondCopy::DestroysItsObject); }
};

// GameObject::Create takes no World argument, yet the objects land in the fixture's member, as the
// objectCount() checks show. gtest builds a new fixture, and so a new World, for each test.
class LifecycleTest : public ::testing::Test {
protected:
    // The log may still hold lines from an earlier test, including those its World wrote while
    // being torn down.
    void SetUp() override { g_log.clear(); }
    // Frames of exactly one physics tick keep the expected logs short.
    void Frame() { world.Step(0.02); }
    // Moves the log out and leaves it empty, so each expectation sees just the lines since the
    // previous Take(). A bare Take() throws away the lines of the setup.
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    // The dot is part of the match, so "Update" picks "a.Update" but neither "a.LateUpdate" nor
    // "a.FixedUpdate". The order of the lines is kept.
    static std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& hook) {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.ends_with("." + hook)) out.push_back(line);
        return out;
    }

    World world;
};

using Log = std::vector<std::string>;

TEST_F(LifecycleTest, CreatedObjectIsWokenAtOnceAndStartsBeforeItsFirstTick) {
    auto& a = GameObject::Create("a");
    a.AddComponent<Probe>();
    // No frame has run yet: both hooks came from inside AddComponent, while Start waits for the
    // first frame.
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// A child made in the middle of a pass is woken inside the call, but its Start and all its ticks
// wait for the next frame, even the LateUpdate pass that is still to come in this one.
TEST_F(LifecycleTest, ObjectCreatedDuringUpdateTicksFromTheNextFrameAndStartsOnce) {
    auto& spawner = GameObject::Create("spawner");
    auto& probe = spawner.AddComponent<Probe>();
    probe.onUpdate = [](Probe& self) {
        // The spawner updates in every frame; without this check each frame would add another
        // child and the later expectations would not hold.
        if (Time::frameCount() == 1) GameObject::Create("child").AddComponent<Probe>();
        (void)self;
    };
    Frame();
    EXPECT_EQ(Take(), (Log{"spawner.Awake", "spawner.OnEnable", "spawner.Start", "spawner.FixedUpdate",
                           "spawner.Update", "child.Awake", "child.OnEnable", "spawner.LateUpdate"}));
    Frame();
    Log second = Take();
    EXPECT_EQ(Only(second, "Start"), (Log{"child.Start"}));
    EXPECT_EQ(Only(second, "Update"), (Log{"spawner.Update", "child.Update"}));
    Frame();
    // A third frame shows that the child's Start is not repeated.
    EXPECT_TRUE(Only(Take(), "Start").empty());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoTicksAndStartsWhenFirstEnabled) {
    auto& a = GameObject::Create("a");
    auto& probe = a.AddComponent<Probe>();
    // Awake and OnEnable have already run here; the Take() below drops them together with the
    // lines of the disabling, so the two frames start from an empty log.
    probe.SetEnabled(false);
    Take();
    Frame();
    Frame();
    EXPECT_TRUE(Take().empty());
    probe.SetEnabled(true);
    // OnEnable runs inside SetEnabled, but the Start that is still owed comes only with the next
    // frame.
    EXPECT_EQ(Take(), (Log{"a.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsWokenOnlyWhenActivated) {
    auto& parent = GameObject::Create("parent");
    parent.SetActive(false);
    auto& child = GameObject::Create("child");
    // The child must hang under the inactive parent before it gets its Probe. Added earlier, the
    // Probe would be woken at once, since the child itself is active.
    child.transform().SetParent(&parent.transform());
    child.AddComponent<Probe>();
    Frame();
    EXPECT_TRUE(Take().empty());
    // The child's own flag was never cleared; it counts as inactive only through its parent.
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Log{"child.Awake", "child.OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Log{"child.OnDisable"}));
    parent.SetActive(true);
    // The second activation brings OnEnable alone, because Awake runs once in a component's life.
    EXPECT_EQ(Take(), (Log{"child.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    auto& parent = GameObject::Create("parent");
    auto& child = GameObject::Create("child");
    child.transform().SetParent(&parent.transform());
    parent.AddComponent<Probe>();
    child.AddComponent<Probe>();
    auto& killer = GameObject::Create("killer");
    auto& k = killer.AddComponent<Probe>();
    // The plain references dangle once the frame has ended, so the checks after it go through
    // Refs, which can be asked whether their target still lives.
    Ref<GameObject> parentRef = parent;
    Ref<Transform> childRef = child.transform();
    // The action captures the parent by reference and may run in one frame only: in a second one
    // it would pass a destroyed object to Destroy.
    k.onUpdate = [&](Probe&) {
        Destroy(parent);
        // Still there and usable for the rest of the frame.
        EXPECT_TRUE(parentRef);
        EXPECT_EQ(parentRef->name, "parent");
    };
    Frame();
    Take();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // The child went with its parent although only the parent was destroyed; the killer is what
    // remains.
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyRunsOnDisableThenOnDestroyForTheWholeTree) {
    auto& parent = GameObject::Create("parent");
    auto& child = GameObject::Create("child");
    child.transform().SetParent(&parent.transform());
    parent.AddComponent<Probe>();
    child.AddComponent<Probe>();
    // This frame gets Start and the first ticks out of the way, so that the log taken below holds
    // nothing but the destruction.
    Frame();
    Take();
    Destroy(parent);
    Frame();
    // The hooks go over the tree twice: OnDisable for parent and child first, then OnDestroy for
    // both, with the parent ahead of its child each time.
    Log log = Take();
    // The parent is being destroyed: nothing of it ticks any more.
    EXPECT_EQ(log, (Log{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsGameSeconds) {
    auto& a = GameObject::Create("a");
    Ref<GameObject> ref = a;
    Destroy(a, 0.1f);
    for (int i = 0; i < 4; ++i) Frame();  // 0.08 s
    EXPECT_TRUE(ref);
    // The ten frames at scale 0 step 0.2 s in all, twice the delay, yet none of it counts as game
    // time.
    Time::SetTimeScale(0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(ref) << "paused game time must hold a delayed destroy";
    Time::SetTimeScale(1);
    // The fifth frame that counts: 5 x 0.02 s brings the game time since the call to the 0.1 s
    // asked for.
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    auto& a = GameObject::Create("a");
    auto& probe = a.AddComponent<Probe>();
    Ref<Probe> ref = probe;
    Take();
    Destroy(probe);
    Frame();
    EXPECT_EQ(Take(), (Log{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    // The object itself was not destroyed, so its reference is still valid after the frame.
    EXPECT_EQ(a.GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, OnDestroyMayDestroyAndCreateOthers) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    b.AddComponent<Probe>();
    // The action runs while the World is already carrying out destructions, so it adds to the set
    // of dying objects and to the set of living ones in the middle of that work.
    a.AddComponent<Probe>().onDestroy = [&](Probe&) {
        Destroy(b);
        GameObject::Create("c").AddComponent<Probe>();
    };
    Ref<GameObject> bRef = b;
    Take();
    Destroy(a);
    Frame();
    // One frame was enough for both: a destroy asked for inside OnDestroy is carried out at the
    // end of the same frame.
    EXPECT_FALSE(bRef);
    EXPECT_NE(GameObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, InstantiatingUnderADyingParentDoesNotLeaveAnOrphan) {
    auto& parent = GameObject::Create("parent");
    auto& original = GameObject::Create("original");
    original.SetActive(false);
    // The copy is attached to a transform whose object is already being destroyed, after the
    // tree's destruction has begun. It has to go too, or it would be left with a dead parent.
    parent.AddComponent<Probe>().onDestroy = [&](Probe& self) { Instantiate(original, &self.transform()); };
    Destroy(parent);
    Frame();
    EXPECT_EQ(world.objectCount(), 1u);  // only the original
}

TEST_F(LifecycleTest, ComponentsTickInCreationOrderAcrossDestroyAndCompaction) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i) {
        // The raw pointers stay good while the vector and the World grow; those to destroyed
        // objects must not be used after the next frame.
        objects.push_back(&GameObject::Create("o" + std::to_string(i)));
        objects.back()->AddComponent<Probe>();
    }
    Destroy(*objects[1]);
    Destroy(*objects[4]);
    Frame();
    // Created after o1 and o4 have gone, so it must tick last and not in a place they left free.
    GameObject::Create("o6").AddComponent<Probe>();
    Take();
    Frame();
    Frame();
    // Two frames were logged, so the five survivors appear twice, each time in the order they were
    // made.
    EXPECT_EQ(Only(Take(), "LateUpdate"),
              (Log{"o0.LateUpdate", "o2.LateUpdate", "o3.LateUpdate", "o5.LateUpdate", "o6.LateUpdate",
                   "o0.LateUpdate", "o2.LateUpdate", "o3.LateUpdate", "o5.LateUpdate", "o6.LateUpdate"}));
}

// The passes list a component once it starts; one that starts late (its object shown long after it
// was made, or enabled late) still ticks in its place in creation order, through compactions too.
TEST_F(LifecycleTest, ComponentsStartedLateTickInTheirCreationPlace) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(&GameObject::Create("o" + std::to_string(i)));
        objects.back()->AddComponent<Probe>();
    }
    // These three are switched off before the first frame, so they have been woken but not
    // started.
    objects[1]->SetActive(false);
    objects[5]->SetActive(false);
    objects[3]->GetComponent<Probe>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(Only(Take(), "Update"), (Log{"o0.Update", "o2.Update", "o4.Update", "o6.Update", "o7.Update"}));
    // 32 objects are made and destroyed at once; with o6 that makes 33 deaths for the coming
    // frame.
    for (int i = 8; i < 40; ++i) Destroy(GameObject::Create("gone").AddComponent<Probe>().gameObject());
    Destroy(*objects[6]);
    Frame();  // enough destroyed to compact
    // o5 starts one frame ahead of o3 and o1, which were made before it. Appending components as
    // they start would put them in the order 5, 3, 1 or 5, 1, 3 at the end.
    objects[5]->SetActive(true);
    Frame();
    objects[3]->GetComponent<Probe>()->SetEnabled(true);
    objects[1]->SetActive(true);
    GameObject::Create("o8").AddComponent<Probe>();
    Take();
    Frame();
    // All late starters are back between their neighbours, o6 is gone, and the new o8 comes last.
    EXPECT_EQ(Only(Take(), "Update"), (Log{"o0.Update", "o1.Update", "o2.Update", "o3.Update", "o4.Update",
                                           "o5.Update", "o7.Update", "o8.Update"}));
}

// Classes that tick in only some passes: through a base class, privately, or not at all.
struct LateOnly : Component {
    void LateUpdate() override { g_log.push_back(gameObject().name + ".LateUpdate"); }
};
struct FixedBase : Component {
    void FixedUpdate() override { g_log.push_back(gameObject().name + ".FixedUpdate"); }
};
// Overrides nothing itself: its FixedUpdate is found only if inherited overrides count.
struct FixedDerived : FixedBase {};
// Naming PrivateUpdate::Update from outside would not compile, but a virtual call through the base
// still reaches it, so the access must not keep the class out of the pass.
class PrivateUpdate : public Component {
    void Update() override { g_log.push_back(gameObject().name + ".Update"); }
};
struct Silent : Component {};

// Each pass runs over all objects before the next pass begins, so the log is grouped by hook and
// not by object.
TEST_F(LifecycleTest, EachPassReachesEveryOverrideInCreationOrder) {
    auto& mixed = GameObject::Create("mixed");
    mixed.AddComponent<Silent>();
    mixed.AddComponent<LateOnly>();
    mixed.AddComponent<FixedDerived>();
    mixed.AddComponent<PrivateUpdate>();
    auto& probe = GameObject::Create("probe");
    probe.AddComponent<Probe>();
    auto& dying = GameObject::Create("dying");
    dying.AddComponent<LateOnly>();
    // The copy is made after the probe and so ticks behind it, although its original comes first.
    // The new name keeps their log lines apart.
    Instantiate(mixed).name = "copy";
    Destroy(dying);
    Take();
    // The first frame carries out the pending destroy and any Start; only the second, steady frame
    // is compared.
    Frame();
    Take();
    Frame();
    EXPECT_EQ(Take(), (Log{"mixed.FixedUpdate", "probe.FixedUpdate", "copy.FixedUpdate",  //
                           "mixed.Update", "probe.Update", "copy.Update",                 //
                           "mixed.LateUpdate", "probe.LateUpdate", "copy.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeCanDestroyASecondSingleton) {
    {
        // While this second World lives, new objects go into it and not into the fixture's, as its
        // objectCount() shows below.
        World inner;
        auto& first = GameObject::Create("first").AddComponent<Manager>();
        // The Awake inside AddComponent finds the instance taken and has its own object destroyed.
        // That takes effect at the end of a frame, hence the Step before the count.
        GameObject::Create("second").AddComponent<Manager>();
        inner.Step(0.02);
        EXPECT_EQ(Manager::instance, &first);
        EXPECT_EQ(inner.objectCount(), 1u);
    }
    // Tearing the World down let the singleton go, so the next World starts clean.
    EXPECT_EQ(Manager::instance, nullptr);
}

TEST_F(LifecycleTest, RefsGoStaleAndNeverMatchALaterObject) {
    Ref<GameObject> ref;
    {
        auto& a = GameObject::Create("a");
        ref = a;
        Destroy(a);
        Frame();
    }
    auto& b = GameObject::Create("b");
    EXPECT_FALSE(ref);
    // A stale Ref keeps the id it was given, so it can be told apart from a later object only
    // because ids are not handed out again.
    EXPECT_NE(ref.id(), b.id());
    Ref<Transform> t = b.transform();
    EXPECT_EQ(t.get(), &b.transform());
}

TEST_F(LifecycleTest, RefsFindTheirTargetsThroughHeavyChurn) {
    // Waves of spawns and deaths, as a long match has them: the id lookups must neither lose a
    // live target nor find a dead one.
    struct Spawned {
        Ref<GameObject> object;
        Ref<Probe> probe;
        // The raw address is what the Ref's answer is compared with. For dead entries it is left
        // alone, since a later object may live at the same place.
        GameObject* address;
    };
    std::vector<Spawned> live, dead;
    for (int wave = 0; wave < 60; ++wave) {
        for (int i = 0; i < 25; ++i) {
            auto& o = GameObject::Create("z");
            live.push_back({o, o.AddComponent<Probe>(), &o});
        }
        // Even indices die and odd ones stay; the loop after the frame must split by the same
        // parity, or live and dead would be mixed up.
        for (std::size_t i = 0; i < live.size(); i += 2) Destroy(*live[i].address);
        Frame();
        std::vector<Spawned> kept;
        // Half of each wave's total survives, rounded down: 25 leave 12, then 37 leave 18, until
        // it settles at 24 of 49. The end has 24 live entries and 1476 dead ones.
        for (std::size_t i = 0; i < live.size(); ++i) (i % 2 ? kept : dead).push_back(live[i]);
        live = std::move(kept);
    }
    for (const Spawned& s : live) {
        ASSERT_EQ(s.object.get(), s.address);
        ASSERT_EQ(&s.probe->gameObject(), s.address);
    }
    for (const Spawned& s : dead) {
        ASSERT_EQ(s.object.get(), nullptr);
        ASSERT_EQ(s.probe.get(), nullptr);
    }
    EXPECT_EQ(world.objectCount(), live.size());
    // Each object carries exactly one Probe, so both counts equal the number of live entries.
    EXPECT_EQ(world.componentCount(), live.size());
}

TEST_F(LifecycleTest, FindObjectsOfTypeSkipsInactiveUnlessAskedAndNeverTemplates) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    auto& pa = a.AddComponent<Probe>();
    auto& pb = b.AddComponent<Probe>();
    b.SetActive(false);
    // The template's Probe must stay out of both searches, even the one that asks for inactive
    // objects.
    Templates::Create("T").AddComponent<Probe>();
    EXPECT_EQ(FindObjectsOfType<Probe>(), (std::vector<Probe*>{&pa}));
    EXPECT_EQ(FindObjectsOfType<Probe>(true), (std::vector<Probe*>{&pa, &pb}));
    EXPECT_EQ(FindObjectOfType<Probe>(), &pa);
}

// Kinds of one base class, searched for by the base: one creation order across the kinds.
class Kind : public Component {};
class KindA : public Kind {};
class KindB : public Kind {};
class KindOfA : public KindA {};

TEST_F(LifecycleTest, FindObjectsOfTypeByABaseClassKeepsCreationOrderThroughDeathsAndCompaction) {
    // Refs in creation order, dead ones included: those turn null by themselves, so the list never
    // needs cleaning.
    std::vector<Ref<Kind>> made;
    auto make = [&](int i) -> Kind& {
        GameObject& o = GameObject::Create("k" + std::to_string(i));
        // The remainder picks the class, so the three kinds alternate in creation order and a
        // search that went class by class would return them in the wrong order.
        switch (i % 3) {
            case 0:
                return o.AddComponent<KindA>();
            case 1:
                return o.AddComponent<KindB>();
            default:
                return o.AddComponent<KindOfA>();
        }
    };
    // Works out the expected answer without the search itself: it walks the list in creation
    // order, drops the dead and lets dynamic_cast decide what is a KindA, which takes in KindOfA.
    auto expect = [&] {
        std::vector<Kind*> live;
        for (const Ref<Kind>& k : made)
            if (k.get()) live.push_back(k.get());
        EXPECT_EQ(FindObjectsOfType<Kind>(), live);
        EXPECT_EQ(FindObjectOfType<Kind>(), live.empty() ? nullptr : live.front());
        std::vector<KindA*> as;
        for (Kind* k : live)
            if (auto* a = dynamic_cast<KindA*>(k)) as.push_back(a);
        EXPECT_EQ(FindObjectsOfType<KindA>(), as);
    };
    // Searched before any exists: a class met later is judged once it has a member.
    EXPECT_TRUE(FindObjectsOfType<Kind>().empty());
    for (int i = 0; i < 30; ++i) made.emplace_back(make(i));
    expect();
    // Every member of one class dies, then that class comes back; enough deaths to compact.
    for (int round = 0; round < 3; ++round) {
        // Entries that died in an earlier round give null and are skipped. In the first round 20
        // of 30 die: ten with i % 3 == 1 and ten more with an even i.
        for (std::size_t i = 0; i < made.size(); ++i)
            if (Kind* k = made[i].get(); k && (i % 3 == 1 || i % 2 == 0)) Destroy(k->gameObject());
        Frame();
        expect();
        for (int i = 0; i < 10; ++i) made.emplace_back(make(i));
        expect();
    }
    EXPECT_EQ(FindObjectsOfType<Probe>(), std::vector<Probe*>{});
}

// An interface a component takes on beside its component base: found by a cross cast.
struct Hittable {
    virtual ~Hittable() = default;
    int hits = 0;
};
// The Hittable part lies beside the component base at another address, so a pointer to it has to
// be adjusted and not merely reinterpreted.
class HittableKind : public KindA, public Hittable {};

// The World remembers, per class of component, which classes it counts as; every answer must stay
// the one a cast gives, whichever order the classes are asked in and however often.
TEST_F(LifecycleTest, GetComponentAnswersByClassAsACastWould) {
    auto& o = GameObject::Create("mixed");
    auto& probe = o.AddComponent<Probe>();
    auto& b = o.AddComponent<KindB>();
    auto& hittable = o.AddComponent<HittableKind>();
    auto& deep = o.AddComponent<KindOfA>();
    // The first round asks each question for the first time; the later ones must get the same
    // answers again.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(o.GetComponent<Component>(), &probe);
        EXPECT_EQ(o.GetComponent<Kind>(), &b);
        // Both the hittable and the deep component are a KindA; the one added first wins.
        EXPECT_EQ(o.GetComponent<KindA>(), &hittable);
        EXPECT_EQ(o.GetComponent<KindOfA>(), &deep);
        EXPECT_EQ(o.GetComponent<Hittable>(), static_cast<Hittable*>(&hittable));
        // Shows that the two addresses really differ, so the check above would catch an answer
        // that skipped the adjustment.
        EXPECT_NE(static_cast<void*>(o.GetComponent<Hittable>()), static_cast<void*>(&hittable));
        EXPECT_EQ(o.GetComponent<HittableKind>(), &hittable);
        EXPECT_EQ(o.GetComponents<Kind>(), (std::vector<Kind*>{&b, &hittable, &deep}));
        EXPECT_EQ(o.GetComponents<KindA>(), (std::vector<KindA*>{&hittable, &deep}));
        EXPECT_EQ(o.GetComponent<Manager>(), nullptr);
    }
    // Another object of the same classes gets its own components, not the first object's.
    auto& other = GameObject::Create("other");
    auto& otherHittable = other.AddComponent<HittableKind>();
    // What is remembered belongs to the class, but the component returned must come from the
    // object that was asked.
    EXPECT_EQ(other.GetComponent<Hittable>(), static_cast<Hittable*>(&otherHittable));
    EXPECT_EQ(other.GetComponent<KindB>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Hittable>(), (std::vector<Hittable*>{&hittable, &otherHittable}));
}

TEST_F(LifecycleTest, GetComponentInChildrenSearchesDepthFirstAndSkipsInactive) {
    auto& root = GameObject::Create("root");
    auto& hidden = GameObject::Create("hidden");
    auto& shown = GameObject::Create("shown");
    hidden.transform().SetParent(&root.transform());
    shown.transform().SetParent(&root.transform());
    auto& ph = hidden.AddComponent<Probe>();
    auto& ps = shown.AddComponent<Probe>();
    hidden.SetActive(false);
    // The hidden child comes first in the tree, so it is the answer only when inactive objects are
    // asked for.
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &ps);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &ph);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 2u);
    // The search upwards begins at the component's own object, so the Probe finds itself.
    EXPECT_EQ(ps.GetComponentInParent<Probe>(), &ps);
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    auto& bad = GameObject::Create("bad");
    // Thrown out of Update after its log line; the same object must still get its LateUpdate, and
    // so must the object behind it.
    bad.AddComponent<Probe>().onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    auto& good = GameObject::Create("good");
    good.AddComponent<Probe>();
    LogCapture capture;
    Take();
    Frame();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(Only(Take(), "LateUpdate"), (Log{"bad.LateUpdate", "good.LateUpdate"}));
}

}  // namespace
