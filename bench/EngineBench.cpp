// Frame cost of the object model: ticking components, live routines, cloning templates, and Ref
// lookups.
#include <benchmark/benchmark.h>

#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A typical light per-frame behaviour: read the clock and nudge the transform.
struct Drifter : Component {
    Vector3 velocity{0.1f, 0, 0.2f};
    void Update() override { transform().localPosition += velocity * Time::deltaTime(); }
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
