// Navigation alone at the wave cap: forty zombie-sized agents hunting a squad of nine that walks a
// circle through a 200 x 200 world with forty obstacles. Every frame (1/60 s) each agent is sent
// after its survivor again, as the zombies do on their physics tick, and the world steps: the
// crowd, the write-back to the transforms and the destination lookups. No physics bodies move.
//
// BM_WorldLoad: world 1 of the shipped content from its scene to the first playable frame (its
// objects, colliders and navigation mesh), with the mesh baked afresh (/0) or taken from the cache
// folder a previous run filled (/1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchDir.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/NavMeshAgent.h"
#include "engine/SceneManager.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr int kHorde = 40;
constexpr int kSquad = 9;
constexpr float kSquadCircle = 15.0f;  // radius of the squad's walk
constexpr float kSquadSpeed = 3.0f;
constexpr double kFrame = 1.0 / 60.0;

GameObject& StaticBox(Vector3 center, Vector3 size, Quaternion rot = {}) {
    GameObject& o = GameObject::Create("Scenery");
    o.SetStatic(true);
    o.transform().SetPositionAndRotation(center, rot);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

struct Hunt {
    std::unique_ptr<World> world;
    std::vector<NavMeshAgent*> horde;
    std::vector<Transform*> squad;
    double time = 0;

    Hunt() {
        world = std::make_unique<World>(WorldOptions{.seed = 7});
        StaticBox({0, -0.5f, 0}, {200, 1, 200});
        for (int i = 0; i < 40; ++i) {
            float x = -90.0f + float(i % 8) * 25.0f, z = -80.0f + float(i / 8) * 35.0f;
            StaticBox({x, 1.5f, z}, {6, 3, 2}, Quaternion::Euler(0, float(i) * 17.0f, 0));
        }
        for (int i = 0; i < kSquad; ++i) squad.push_back(&GameObject::Create("Survivor").transform());
        for (int i = 0; i < kHorde; ++i) {
            float a = float(i) * (360.0f / kHorde) * Mathf::Deg2Rad;
            GameObject& z = GameObject::Create("Zombie");
            z.transform().SetPosition({std::cos(a) * 45.0f, 0, std::sin(a) * 45.0f});
            auto& agent = z.AddComponent<NavMeshAgent>();
            agent.radius = 0.9f;
            agent.height = 3.6f;
            agent.speed = 1.9f * 3.0f;
            agent.acceleration = 12;
            agent.angularSpeed = 360;
            agent.stoppingDistance = 1;
            horde.push_back(&agent);
        }
        world->Step(0.0);
        NavMesh::Bake();
        // Until most of the horde has closed in on the squad.
        for (int i = 0; i < 20 * 60; ++i) Frame();
    }

    void Frame() {
        time += kFrame;
        for (int i = 0; i < kSquad; ++i) {
            float a = static_cast<float>(time) * kSquadSpeed / kSquadCircle + float(i) * 0.15f;
            squad[static_cast<size_t>(i)]->SetPosition(
                {std::cos(a) * kSquadCircle, 0, std::sin(a) * kSquadCircle});
        }
        for (int i = 0; i < kHorde; ++i)
            horde[static_cast<size_t>(i)]->SetDestination(squad[static_cast<size_t>(i % kSquad)]->position());
        world->Step(kFrame);
    }

    // Mean flat distance from each agent to its prey.
    double MeanGap() const {
        double sum = 0;
        for (size_t i = 0; i < horde.size(); ++i) {
            Vector3 d = horde[i]->transform().position() - squad[i % kSquad]->position();
            sum += Vector2{d.x, d.z}.magnitude();
        }
        return sum / static_cast<double>(horde.size());
    }
};

void BM_NavHuntAtCap(benchmark::State& state) {
    Hunt hunt;
    double gaps = 0, frames = 0;
    for (auto _ : state) {
        hunt.Frame();
        state.PauseTiming();
        gaps += hunt.MeanGap();
        ++frames;
        state.ResumeTiming();
    }
    double near = 0;
    for (size_t i = 0; i < hunt.horde.size(); ++i) {
        Vector3 d = hunt.horde[i]->transform().position() - hunt.squad[i % kSquad]->position();
        if (Vector2{d.x, d.z}.magnitude() < 6.0f) ++near;
    }
    state.counters["near_squad"] = near;  // agents within 6 units of their prey at the end
    state.counters["mean_gap"] = frames > 0 ? gaps / frames : 0;  // units from agent to prey, over the frames
}
BENCHMARK(BM_NavHuntAtCap)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

// The first frame of a world: its scene read and created, its scenery and its mesh.
bool FirstFrameOfWorld(const std::filesystem::path& cache, int& tiles) {
    World world(WorldOptions{.seed = 7, .navigation = {.cacheDirectory = cache.string()}});
    if (!SceneManager::LoadScene("World1")) return false;
    NavigationSystem::Get();  // as a game's first agent would: the mesh is made in the frame
    world.Step(kFrame);
    NavigationSystem* nav = NavigationSystem::Find();
    tiles = nav ? nav->nav().TileCount() : 0;
    return tiles > 0;
}

void BM_WorldLoad(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    const auto cache = bench::BenchDir("navcache");
    std::filesystem::remove_all(cache);
    Log::SetStderr(false);
    int tiles = 0;
    if (cached && !FirstFrameOfWorld(cache, tiles)) state.SkipWithError("world 1 did not load");
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            std::filesystem::remove_all(cache);
            state.ResumeTiming();
        }
        if (!FirstFrameOfWorld(cache, tiles)) {
            state.SkipWithError("world 1 did not load");
            break;
        }
    }
    state.counters["tiles"] = tiles;
    Log::SetStderr(true);
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_WorldLoad)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
