// ArenaSpawner: the zombie spawner of an arena scene as the match reaches it. The arena's spawner
// (arena/ArenaWavesManager) implements it and registers itself as `current` while it lives: the
// game mode controller sets its wave limit and starts and stops its countdown, the car stops it
// once the tank is full, and the zombie table reads the wave limit.
#pragma once

#include "engine/Component.h"

class ArenaSpawner : public engine::Component {
public:
    static inline ArenaSpawner* current = nullptr;

    int zombiesLimiterWaveNumber = 1;  // highest wave whose zombie kinds may spawn; from the league

    virtual void StartArenaTimer() = 0;              // the countdown before the zombies come
    virtual void StopArenaTimer(bool carStart) = 0;  // countdown and spawning stop
};
