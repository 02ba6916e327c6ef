// The zombie spawner of an arena scene. The game mode controller starts its countdown once the
// arena is on screen (StartArenaTimer); while it runs the squad fuels the car in peace. When it
// ends, one group of zombies comes every `spawnDelay` seconds from one of the three nearest entry
// points beyond `minDistance` of the squad, each spending the league row's power, until the car's
// tank is full (the car calls StopArenaTimer(true)) or the squad falls (StopArenaTimer(false)).
//
// Each arena scene brings its own; a newly created one replaces (destroys) the previous one.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "flow/ArenaWaves.h"

namespace engine {
class Transform;
}
class ZombiesSpawn;

class ArenaWavesManager : public ArenaWaves {
public:
    static inline ArenaWavesManager* instance = nullptr;

    // Names of the routine and the call scheduled by name.
    static constexpr std::string_view kArenaTimer = "ArenaTimer";
    static constexpr std::string_view kSpawnZombies = "SpawnZombies";
    // A group comes from one of this many nearest usable entry points.
    static constexpr int kNearestChoices = 3;

    // --- settings (scene) ---
    float minDistance = 20;           // entry points nearer to the squad centre are not used
    float spawnDelay = 1;             // seconds between two groups
    float spawnsPowerMultiplier = 1;  // factor on the league row's power for each group
    int timeBeforeStart = 60;         // countdown length in seconds

    // --- state ---
    std::vector<engine::Ref<ZombiesSpawn>> zombiesSpawns;  // every entry point, collected at the start
    engine::Ref<engine::Transform> cameraTarget;           // the squad centre

    void Awake() override;
    void Start() override;  // finds the squad centre
    void Fields(engine::FieldVisitor& v) override;

    void StartArenaTimer() override;
    void StopArenaTimer(bool carStart) override;
    void StartSpawnZombies();
    void SpawnZombies();  // one group, then again after spawnDelay while entry points exist
    void FindBestSpawnAndDoIt();
    void StopSpawnZombies();

private:
    engine::Routine ArenaTimer();
    void ShowTimeRemaining(int seconds, bool setFull) const;
};
