// Frame cost of the object model: ticking components, live routines, cloning templates, Ref
// lookups, animators and component lookups by class.
#include <benchmark/benchmark.h>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A typical light per-frame behaviour: read the clock and nudge the transform.
struct Drifter : Component {
    Vector3 velocity{0.1f, 0, 0.2f};
    void Update() override {
        transform().SetLocalPosition(transform().localPosition() + velocity * Time::deltaTime());
    }
};

// Routines that wake every frame or every few game seconds, as game code mixes them.
struct Pulser : Component {
    int beats = 0;
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            ++beats;
        }
    }
    Routine EverySecond() {
        for (;;) {
            co_await WaitForSeconds{1.0};
            ++beats;
        }
    }
};

void BM_Frame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int routines = static_cast<int>(state.range(1));
    World world;
    for (int i = 0; i < components; ++i) {
        GameObject& o = GameObject::Create("drifter");
        o.AddComponent<Drifter>();
    }
    for (int i = 0; i < routines; ++i) {
        auto& p = GameObject::Create("pulser").AddComponent<Pulser>();
        p.StartCoroutine(i % 2 ? p.EveryFrame() : p.EverySecond());
    }
    world.Step(1.0 / 60.0);  // Start for everyone
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.counters["components"] = static_cast<double>(world.componentCount());
    state.counters["routines"] = static_cast<double>(world.routines().size());
}
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

// Instantiating and destroying a five-object template each frame (a spawned zombie or projectile).
void BM_InstantiateAndDestroy(benchmark::State& state) {
    World world;
    GameObject& original = Templates::Create("Spawn");
    original.AddComponent<Drifter>();
    for (int i = 0; i < 4; ++i) Templates::CreateChild(original, "part").AddComponent<Drifter>();
    for (auto _ : state) {
        GameObject& copy = Instantiate(original, Vector3{1, 0, 1}, Quaternion::identity());
        Destroy(copy);
        world.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

// World placement reads of the leaves of four-deep chains (a survivor's body, arm and gun muzzle),
// a few per leaf as physics and aiming make them; with argument 1 every root turns each frame.
void BM_TransformReads(benchmark::State& state) {
    const bool turning = state.range(0) != 0;
    World world;
    std::vector<Transform*> roots, leaves;
    for (int i = 0; i < 200; ++i) {
        Transform* at = &GameObject::Create("root").transform();
        roots.push_back(at);
        at->SetLocalPosition({static_cast<float>(i), 0, 0});
        for (int depth = 1; depth < 4; ++depth) {
            Transform& child = GameObject::Create("part").transform();
            child.SetParent(at, false);
            child.SetLocalPositionAndRotation({0, 0.5f, 0.25f}, Quaternion::Euler(0, 15.0f * depth, 0));
            at = &child;
        }
        leaves.push_back(at);
    }
    float turn = 0;
    for (auto _ : state) {
        turn += 1.0f;
        if (turning)
            for (Transform* r : roots) r->SetLocalRotation(Quaternion::Euler(0, turn, 0));
        for (int read = 0; read < 3; ++read)
            for (Transform* leaf : leaves) {
                benchmark::DoNotOptimize(leaf->position());
                benchmark::DoNotOptimize(leaf->rotation());
                benchmark::DoNotOptimize(leaf->lossyScale());
            }
    }
}
BENCHMARK(BM_TransformReads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Animators as fighters drive them: the zombie controller, a bool written only when it changes
// (read every frame), a trigger now and then. Most frames nothing changes, and nothing is taken.
void BM_Animators(benchmark::State& state) {
    World world;
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        auto& a = GameObject::Create("zombie").AddComponent<Animator>();
        a.SetController(AnimatorControllers::Get("Zombie"));
        animators.push_back(&a);
    }
    world.Step(1.0 / 60.0);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator& a = *animators[i];
            const bool run = (frame + static_cast<int>(i)) % 240 < 200;
            if (a.GetBool("Run") != run) a.SetBool("Run", run);
            if ((frame + static_cast<int>(i)) % 90 == 0) a.SetTrigger("Attack");
        }
        world.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

// Component lookups by class up the chain, as a collider asks for the body carrying it: a zombie's
// four components, the body found first, and a miss that searches everything.
void BM_GetComponentInParent(benchmark::State& state) {
    World world;
    GameObject& zombie = GameObject::Create("zombie");
    zombie.AddComponent<Drifter>();
    zombie.AddComponent<Pulser>();
    zombie.AddComponent<Animator>();
    GameObject& model = GameObject::Create("model");
    model.transform().SetParent(&zombie.transform(), false);
    model.AddComponent<Pulser>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.GetComponentInParent<Drifter>());
        benchmark::DoNotOptimize(model.GetComponentInParent<Animator>());
        benchmark::DoNotOptimize(model.GetComponentInParent<Camera>());
    }
}
BENCHMARK(BM_GetComponentInParent);

void BM_RefGet(benchmark::State& state) {
    World world;
    std::vector<Ref<Drifter>> refs;
    for (int i = 0; i < 10000; ++i) refs.push_back(GameObject::Create("d").AddComponent<Drifter>());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(refs[i].get());
        i = (i + 1) % refs.size();
    }
}
BENCHMARK(BM_RefGet);

}  // namespace
