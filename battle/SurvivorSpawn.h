// A place where a cage with a new survivor may fall. Registers with the reinforcement manager before
// its first tick; holds at most one cage and is ready again once that cage is gone.
#pragma once

#include "battle/PointOnMap.h"
#include "engine/Ref.h"

class NewSurvivor;

class SurvivorSpawn : public PointOnMap {
public:
    engine::Ref<NewSurvivor> newSurvivor;  // the cage last dropped here; stale once it is gone

    void Start() override;  // joins SpawnManager::survivorSpawns

    // No cage of this point present, open at the player's level and on the current world's map.
    bool isReady() const;
    // Drops the reinforcement manager's next cage here (no rotation) and keeps it in newSurvivor.
    void Spawn();
};
