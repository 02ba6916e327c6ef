// The zombie spawner of an arena scene. So far only the calls of the game mode controller; the
// countdown and the spawning build on this class.
#pragma once

#include "flow/ArenaWaves.h"

class ArenaWavesManager : public ArenaWaves {
public:
    static inline ArenaWavesManager* instance = nullptr;

    // zombiesLimiterWaveNumber: see ArenaWaves.

    void StartArenaTimer() override;
    void StopArenaTimer(bool carStart) override;

    void Awake() override;
};
