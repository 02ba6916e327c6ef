/*
 * Spends a power budget on zombies placed around this point. Both Spawn overloads start
 * SpawnProcess, which draws a rank by weight, asks it for a template that fits the remaining
 * budget, creates the zombie and waits before the next. The process works on its own copies of the
 * director's ranks and weights, so several can run side by side; they share only the process count
 * and the live zombie list.
 */
#include "battle/ZombiesSpawn.h"

#include "battle/WavesManager.h"
#include "battle/WeightedDraw.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombieRank.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(ZombiesSpawn);

namespace {

GameModes CurrentMode() {
    return engine::InstanceOr(GameManager::instance, &GameManager::currentGameMode, GameModes::Idle);
}

int LiveZombies() {
    return GameManager::instance ? static_cast<int>(GameManager::instance->zombies.size()) : 0;
}

}  // namespace

void ZombiesSpawn::Fields(engine::FieldVisitor& v) {
    PointOnMap::Fields(v);
    v.Field("isIdleSpawn", isIdleSpawn);
    v.Field("spawnInactiveZombies", spawnInactiveZombies);
}

void ZombiesSpawn::Start() {
    if (isIdleSpawn) return;
    if (WavesManager* waves = WavesManager::instance) waves->zombiesSpawns.emplace_back(this);
}

int ZombiesSpawn::GetBalanceNum(const std::vector<int>& chances) {
    return WeightedDraw(chances);
}

void ZombiesSpawn::Spawn() {
    const WavesManager* waves = WavesManager::instance;
    if (!waves) {
        engine::Log::Error("ZombiesSpawn " + gameObject().name + ": no wave director");
        return;
    }
    // Only this overload refuses to start at the cap; the other leaves that to the loop in
    // SpawnProcess.
    if (LiveZombies() >= waves->maxCountZombies) return;
    spawnInactiveZombies = false;
    StartCoroutine(SpawnProcess(waves->maxCurrentWavePower(), false));
}

void ZombiesSpawn::Spawn(float power, bool inactiveZombies) {
    if (!WavesManager::instance) {
        engine::Log::Error("ZombiesSpawn " + gameObject().name + ": no wave director");
        return;
    }
    spawnInactiveZombies = inactiveZombies;
    StartCoroutine(SpawnProcess(power, inactiveZombies));
}

// The flag is taken at the start, so a later Spawn on this point cannot turn this process's zombies
// active (or inactive) halfway through.
engine::Routine ZombiesSpawn::SpawnProcess(float budget, bool inactive) {
    const WavesManager* waves = WavesManager::instance;
    if (!waves) co_return;
    const GameModes mode = CurrentMode();
    // Counted while the process lives: it ends by returning or with the point's routines.
    ++processes_;
    struct Counted {
        int& count;
        ~Counted() { --count; }
    } counted{processes_};
    // Private copies: GetZombie removes what it rejects, and the director's table must stay whole.
    std::vector<ZombieRank> ranks = waves->zombies;
    std::vector<int> weights = waves->chances;
    // Ranks without a weight get 0, which keeps the drawn index valid for both vectors.
    weights.resize(ranks.size(), 0);

    float spent = 0;
    // Counted once: zombies that die later free no room for this process. With a cap of 30 and 28
    // alive, it lets in two active ones.
    int room = waves->maxCountZombies - LiveZombies();
    while (spent < budget && (room >= 1 || inactive)) {
        ZombieHuman* original = nullptr;
        while (!original && !ranks.empty()) {
            const auto r = static_cast<std::size_t>(GetBalanceNum(weights));
            // The limit shrinks with each zombie: from a budget of 10, after two of power 4, only
            // templates of power 2 or less fit. Whatever is too costly now stays so, which is why
            // exhausted ranks can be dropped for good.
            original = ranks[r].GetZombie(budget - spent);
            if (!original) {
                ranks.erase(ranks.begin() + static_cast<std::ptrdiff_t>(r));
                weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(r));
            }
        }
        if (!original) co_return;

        const float u = engine::Random::Range(kOffsetMin, kOffsetMax);
        const float v = engine::Random::Range(kOffsetMin, kOffsetMax);
        engine::GameObject& made =
            engine::Instantiate(original->gameObject(), transform().position() + engine::Vector3{u, 0.0f, v},
                                engine::Quaternion::identity(), TransformParentManager::Zombies());
        // Must be set before the zombie's Start, which reads isActive to choose between roaring
        // and standing still.
        if (ZombieHuman* zombie = made.GetComponent<ZombieHuman>()) zombie->isActive = !inactive;
        if (original->power <= 0) {
            // A worthless template would never use up the budget: one is enough.
            engine::Log::Error("ZombiesSpawn: zombie template " + original->gameObject().name +
                               " has no power; spawn stopped");
            co_return;
        }
        spent += original->power;
        room -= 1;

        // The wait also follows the last zombie, so spawning() stays true until it is over.
        co_await engine::WaitForSeconds{
            engine::InstanceOr(WavesManager::instance, &WavesManager::spawnSmooth, 0.1f)};
        // The mode may have changed during the wait, and the rest of the budget is then dropped.
        if (CurrentMode() != mode) co_return;
    }
}
