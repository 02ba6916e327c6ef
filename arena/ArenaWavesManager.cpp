/*
 * Counts down to the start of an arena fight, then sends zombies from a spawn point near the
 * camera target, but beyond a minimum distance, at a fixed interval. StartArenaTimer runs the
 * countdown, which ends in StartSpawnZombies; from there SpawnZombies schedules its own next call
 * until StopSpawnZombies cancels it.
 */
#include "arena/ArenaWavesManager.h"

#include <algorithm>

#include "battle/CameraTarget.h"
#include "battle/ZombiesSpawn.h"
#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(ArenaWavesManager);

void ArenaWavesManager::Awake() {
    // Each arena scene brings its own spawner; a newer one replaces the one before.
    if (instance && instance != this) engine::Destroy(instance->gameObject());
    ClaimInstance(instance);
    ClaimInstance(current);
}

void ArenaWavesManager::Start() {
    // A target that is already set is kept. If none is found, distances are measured from the
    // world origin.
    if (cameraTarget) return;
    if (CameraTarget* target = engine::FindObjectOfType<CameraTarget>(true))
        cameraTarget = &target->transform();
}

void ArenaWavesManager::Fields(engine::FieldVisitor& v) {
    v.Field("minDistance", minDistance);
    v.Field("spawnDelay", spawnDelay);
    v.Field("spawnsPowerMultiplier", spawnsPowerMultiplier);
    v.Field("timeBeforeStart", timeBeforeStart);
    v.Field("zombiesLimiterWaveNumber", zombiesLimiterWaveNumber);
}

// --- the countdown --------------------------------------------------------------------------------

void ArenaWavesManager::StartArenaTimer() {
    // Stopping the old countdown first makes a repeated call restart it, so two never run side by
    // side.
    StopCoroutine(kArenaTimer);
    StartCoroutine(kArenaTimer, ArenaTimer());
}

engine::Routine ArenaWavesManager::ArenaTimer() {
    int t = timeBeforeStart;
    // A setting of 3 shows 3, 2 and 1 a second apart, then spawning starts and 0 is shown as full.
    // Zero or less starts spawning without a wait.
    while (t > 0) {
        ShowTimeRemaining(t, false);
        --t;
        co_await engine::WaitForSeconds{1.0};
    }
    StartSpawnZombies();
    ShowTimeRemaining(t, true);
}

void ArenaWavesManager::StopArenaTimer(bool carStart) {
    StopCoroutine(kArenaTimer);
    ShowTimeRemaining(0, carStart);
    // The countdown may already have run out, so the repeating spawn has to be cancelled as well.
    StopSpawnZombies();
}

void ArenaWavesManager::ShowTimeRemaining(int seconds, bool setFull) const {
    if (GameGui* gui = DataLoader::gui.get())
        gui->RefreshArenaTimeRemaining(static_cast<float>(seconds), setFull,
                                       static_cast<float>(timeBeforeStart));
}

// --- spawning -------------------------------------------------------------------------------------

void ArenaWavesManager::StartSpawnZombies() {
    engine::Log::Info("ArenaWavesManager.StartSpawnZombies");
    if (GameManager* game = GameManager::instance) game->DeleteAllInactiveZombies();
    // The points are gathered anew at each start; one that appears later isn't used until the next
    // start.
    zombiesSpawns.clear();
    for (ZombiesSpawn* spawn : engine::FindObjectsOfType<ZombiesSpawn>()) zombiesSpawns.emplace_back(spawn);
    SpawnZombies();
}

void ArenaWavesManager::SpawnZombies() {
    if (zombiesSpawns.empty()) return;
    FindBestSpawnAndDoIt();
    // Scheduled again even when no point was suitable this time, so spawning resumes once the
    // camera target has moved.
    Invoke(kSpawnZombies, &ArenaWavesManager::SpawnZombies, spawnDelay);
}

void ArenaWavesManager::FindBestSpawnAndDoIt() {
    const engine::Vector3 centre = cameraTarget ? cameraTarget->position() : engine::Vector3{};
    const auto distance = [&](const engine::Ref<ZombiesSpawn>& ref) {
        const ZombiesSpawn* spawn = ref.get();
        return spawn ? engine::Vector3::Distance(centre, spawn->transform().position()) : 0.0f;
    };
    // Nearest first; points whose objects are gone sort as distance 0 and are never used.
    std::stable_sort(zombiesSpawns.begin(), zombiesSpawns.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    const int n = static_cast<int>(zombiesSpawns.size());
    // The bound leaves kNearestChoices entries from i onwards: with 5 points and 3 choices, i
    // stops at 2. With fewer points than choices nothing spawns.
    for (int i = 0; i + kNearestChoices - 1 < n; ++i) {
        // As the list is sorted, the first point past minDistance is the nearest allowed one, and
        // those after it are at least as far.
        if (distance(zombiesSpawns[static_cast<std::size_t>(i)]) <= minDistance) continue;
        const int pick = i + engine::Random::Range(0, kNearestChoices);
        // If the picked point's object is gone, the loop tries again from the next position.
        if (ZombiesSpawn* spawn = zombiesSpawns[static_cast<std::size_t>(pick)].get()) {
            spawn->Spawn(spawnsPowerMultiplier * ArenaLeague::StagePower(), false);
            return;
        }
    }
}

void ArenaWavesManager::StopSpawnZombies() {
    engine::Log::Info("ArenaWavesManager.StopSpawnZombies");
    // Cancels the pending call, which ends the chain, as only SpawnZombies schedules the next one.
    CancelInvoke(kSpawnZombies);
}
