// A frame of the squad at work: nine survivors from the shipped templates (one of each hero) facing
// forty zombies (the live-zombie cap) that stand within reach and never die, so every shooter
// searches, turns, fires and its projectiles fly and hit: sight rays, bullets, blasts, chains,
// heals and buffs together with the physics tick. The second case hides the zombies behind a ring
// wall: no target is ever found, so every shooter runs a full search every frame (the worst case
// of the sight search). The third keeps the zombies in the open but has every shooter run a full
// search every frame (no re-confirm window, no reload, no projectiles): the search with a crowd in
// sight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "battle/BafferSurvivor.h"
#include "battle/SoldierSurvivor.h"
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
constexpr const char* kHeroes[] = {"SurvivorAutomatic", "SurvivorShotgun", "SurvivorMedic",
                                   "SurvivorSniper",    "SurvivorCook",    "SurvivorMiner",
                                   "SurvivorRpg",       "SurvivorSmg",     "SurvivorPistol"};

GameObject& Box(Vector3 at, Vector3 size, bool ground) {
    GameObject& o = GameObject::Create(ground ? "Ground" : "Wall");
    o.tag = ground ? "Ground" : "Obstacle";
    o.SetStatic(true);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

struct Squad {
    std::unique_ptr<World> world;
    LogCapture quiet;

    enum class Setup { Fight, Hidden, SearchEveryFrame };

    explicit Squad(Setup setup) {
        const bool hidden = setup == Setup::Hidden;
        world = std::make_unique<World>(WorldOptions{.seed = 9});
        Box({0, -0.5f, 0}, {80, 1, 80}, true);
        GameObject& holder = GameObject::Create("GameManager");
        holder.SetActive(false);
        GameManager* game = &holder.AddComponent<GameManager>();
        game->currentGameMode = GameModes::GamePlay;
        game->BecomeInstance();
        for (int i = 0; i < 9; ++i) {
            GameObject& copy =
                Instantiate(*Templates::Get(kHeroes[i]), {float(i % 3) - 1.0f, 0, float(i / 3) - 1.0f},
                            Quaternion::identity());
            auto* s = copy.GetComponent<SurvivorHuman>();
            s->heroDamage = 1;
            if (auto* cook = dynamic_cast<BafferSurvivor*>(s)) cook->bafDelay = 1;
            if (auto* shooter = dynamic_cast<SoldierSurvivor*>(s);
                shooter && setup == Setup::SearchEveryFrame) {
                shooter->refindTargetTime = 0;
                shooter->shootDelay = 0;
                shooter->bulletTemplate = nullptr;  // the search alone: no projectiles
            }
        }
        if (hidden) {
            for (int side = 0; side < 4; ++side) {
                const float a = float(side) * Mathf::PI / 2;
                Box({std::cos(a) * 4, 1.5f, std::sin(a) * 4},
                    side % 2 ? Vector3{9, 3, 0.5f} : Vector3{0.5f, 3, 9}, false);
            }
        }
        GameObject* source = Templates::Get("ZombieNormal");
        source->GetComponent<ZombieHuman>()->countHealth = 1e9f;
        for (int i = 0; i < 40; ++i) {
            const float angle = float(i) * 2 * Mathf::PI / 40;
            const float r = 6.0f + float(i % 3);
            GameObject& z =
                Instantiate(*source, {std::cos(angle) * r, 0, std::sin(angle) * r}, Quaternion::identity());
            z.GetComponent<ZombieHuman>()->isActive = false;  // they stand: the squad's cost alone
        }
        for (int i = 0; i < 60; ++i) world->Step(kFrame);
    }
};

void BM_SquadFightFrame(benchmark::State& state) {
    Squad squad(Squad::Setup::Fight);
    for (auto _ : state) squad.world->Step(kFrame);
}
BENCHMARK(BM_SquadFightFrame)->Unit(benchmark::kMicrosecond);

void BM_SquadSearchNothingInSight(benchmark::State& state) {
    Squad squad(Squad::Setup::Hidden);
    for (auto _ : state) squad.world->Step(kFrame);
}
BENCHMARK(BM_SquadSearchNothingInSight)->Unit(benchmark::kMicrosecond);

void BM_SquadSearchCrowdInSight(benchmark::State& state) {
    Squad squad(Squad::Setup::SearchEveryFrame);
    for (auto _ : state) squad.world->Step(kFrame);
}
BENCHMARK(BM_SquadSearchCrowdInSight)->Unit(benchmark::kMicrosecond);

}  // namespace
