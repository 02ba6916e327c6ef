// ArenaLeague: the arena leagues as the economy and the match reach them. The arena manager
// implements it and is `current` from its Awake to its OnDestroy; with none, incomes take no bonus
// and the match falls back to the first arena's neutral values.
#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

class ArenaLeague : public engine::Component {
public:
    static inline ArenaLeague* current = nullptr;
    // The player was placed anew (start-up, after every ranked match): displays of the league's
    // coin bonus refresh. Sent only once the game data has loaded.
    static inline engine::Signal<> placed;

    // The factor applied to every coin income.
    virtual float GetCurrentBonus() const = 0;
    // The current row: zombie power of a stage group (the arena waves, the car's stops, the
    // canisters' guards), the car turret's damage per shot, the wave limit.
    virtual float GetCurrentStagePower() const = 0;
    virtual float GetCurrentArenaTurretDamage() const = 0;
    virtual int GetCurrentArenaWaveNumber() const = 0;
    // The player's league position, from 1.
    virtual int GetCurrentArenaNumber() const = 0;
    virtual int GetCurrentStageNumber() const = 0;
    // Game mode controller: the match charged in advance, its result.
    virtual void StartArenaGame() = 0;
    virtual void SaveLose() = 0;
    virtual void SaveWin() = 0;

    static float Bonus() { return current ? current->GetCurrentBonus() : 1.0f; }
    static float StagePower() { return current ? current->GetCurrentStagePower() : 0.0f; }
    static int WaveNumber() { return current ? current->GetCurrentArenaWaveNumber() : 1; }
};

// The coin-income factor of the current league; 1 while there is no arena manager.
inline float ArenaCoinBonus() {
    return ArenaLeague::Bonus();
}
