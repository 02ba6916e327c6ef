// The zombie spawner of an arena scene. So far only the calls of the game mode controller; the
// countdown and the spawning build on this class.
#pragma once

#include "engine/Component.h"

class ArenaWavesManager : public engine::Component {
public:
    static inline ArenaWavesManager* instance = nullptr;

    int zombiesLimiterWaveNumber = 0;  // highest wave the league lets this arena reach

    void StartArenaTimer();              // the countdown before the zombies come
    void StopArenaTimer(bool carStart);  // countdown and spawning stop

    void Awake() override;
    void OnDestroy() override;
};
