// ArenaWaves: the zombie spawner of an arena scene as the match reaches it. The arena waves manager
// implements it and is `current` from its Awake to its OnDestroy.
#pragma once

#include "engine/Component.h"

class ArenaWaves : public engine::Component {
public:
    static inline ArenaWaves* current = nullptr;

    int zombiesLimiterWaveNumber = 0;  // highest wave the league lets this arena reach

    virtual void StartArenaTimer() = 0;              // the countdown before the zombies come
    virtual void StopArenaTimer(bool carStart) = 0;  // countdown and spawning stop
};
