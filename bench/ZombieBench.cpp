// A frame of a full zombie wave: forty zombies built from the shipped templates (the live-zombie cap)
// hunting a squad of nine, on a flat 120 x 120 field: prey searches, chase speed, swings, roars,
// agents, animators and the physics tick together. Also the cost of cloning one zombie from its
// template (its set-up runs at its first frame, inside the wave's frames).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/SurvivorHuman.h"
#include "battle/ZombieHuman.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "flow/GameManager.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Wave {
    std::unique_ptr<World> world;
    GameManager* game = nullptr;

    explicit Wave(int zombies) {
        world = std::make_unique<World>(WorldOptions{.seed = 3});
        GameObject& ground = GameObject::Create("Ground");
        ground.SetStatic(true);
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({120, 1, 120});
        // The controller holds the live lists; never woken, so it loads no world.
        GameObject& holder = GameObject::Create("GameManager");
        holder.SetActive(false);
        game = &holder.AddComponent<GameManager>();
        game->currentGameMode = GameModes::GamePlay;
        game->BecomeInstance();
        for (int i = 0; i < 9; ++i) {
            GameObject& s = GameObject::Create("Survivor");
            s.transform().SetPosition({float(i % 3) - 1.0f, 0, float(i / 3) - 1.0f});
            auto& survivor = s.AddComponent<SurvivorHuman>();
            survivor.SetEnabled(false);
            survivor.countHealth = 1e9f;  // the wave never runs out of prey
            game->survivors.emplace_back(&survivor);
        }
        GameObject* source = Templates::Get("ZombieNormal");
        for (int i = 0; i < zombies && source; ++i) {
            const float angle = float(i) * 2 * Mathf::PI / float(zombies);
            Instantiate(*source, {std::cos(angle) * 40, 0, std::sin(angle) * 40}, Quaternion::identity());
        }
        for (int i = 0; i < 60; ++i) world->Step(kFrame);
    }
};

void BM_ZombieWaveFrame(benchmark::State& state) {
    LogCapture quiet;
    Wave wave(static_cast<int>(state.range(0)));
    for (auto _ : state) wave.world->Step(kFrame);
    state.counters["zombies"] = static_cast<double>(wave.game->zombies.size());
}
BENCHMARK(BM_ZombieWaveFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_ZombieFromTemplate(benchmark::State& state) {
    LogCapture quiet;
    Wave wave(0);
    GameObject* source = Templates::Get("ZombieNormal");
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.push_back(&Instantiate(*source, {0, 0, 30}, Quaternion::identity()));
        if (made.size() == 40) {
            state.PauseTiming();
            for (GameObject* z : made) Destroy(*z);
            made.clear();
            wave.game->zombies.clear();
            wave.world->Step(kFrame);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ZombieFromTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
