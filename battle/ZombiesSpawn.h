// A zombie entry point. A spawn process turns a power budget into a trickle of zombies drawn from the
// wave director's zombie table: one zombie every `spawnSmooth` seconds, each fitting what is left of
// the budget, until the budget is spent, nothing fits, the live-zombie cap is reached (active zombies
// only) or the game mode changes. Several processes may run at once; they end with the point.
//
// Entry points that are not idle ones register with the wave director before their first tick; idle
// ones are reached only through a StartPoint.
#pragma once

#include <vector>

#include "battle/PointOnMap.h"
#include "engine/Routine.h"

class ZombiesSpawn : public PointOnMap {
public:
    bool isIdleSpawn = false;           // feeds the main-menu background fight; not registered
    bool spawnInactiveZombies = false;  // the zombies of the latest spawn process start inactive

    void Start() override;  // joins WavesManager::zombiesSpawns unless idle
    void Fields(engine::FieldVisitor& v) override;

    // Wave director: spends its current budget (maxCurrentWavePower) with active zombies, unless the
    // live zombie list already holds maxCountZombies.
    void Spawn();
    // Car route, fuel canisters and the arena: spends `power` whatever the zombie count; inactive
    // zombies ignore the cap, active ones stop at it.
    void Spawn(float power, bool inactiveZombies);

    // Weighted random index over `chances` (0 when all weights are 0).
    static int GetBalanceNum(const std::vector<int>& chances);

    // A spawn process is still letting zombies in (the tutorial waits for its wave to be all in).
    bool spawning() const { return processes_ > 0; }

    // Spawned zombies stand at the point plus (u, 0, v), u and v in [kOffsetMin, kOffsetMax].
    static constexpr float kOffsetMin = -1.0f;
    static constexpr float kOffsetMax = 2.0f;

private:
    engine::Routine SpawnProcess(float budget, bool inactive);
    int processes_ = 0;  // spawn processes under way
};
