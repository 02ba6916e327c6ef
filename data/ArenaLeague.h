// ArenaLeague: the arena leagues as the economy and the match reach them. The arena manager
// implements it and is `current` from its Awake to its OnDestroy; with none, incomes take no bonus
// and the match falls back to its own defaults.
#pragma once

#include "engine/Component.h"

class ArenaLeague : public engine::Component {
public:
    static inline ArenaLeague* current = nullptr;

    // The factor applied to every coin income.
    virtual float GetCurrentBonus() const = 0;
    // Game mode controller: the league's wave limit, the match charged in advance, its result.
    virtual int GetCurrentArenaWaveNumber() const = 0;
    // The car turret's damage per shot in the current league.
    virtual float GetCurrentArenaTurretDamage() const = 0;
    virtual void StartArenaGame() = 0;
    virtual void SaveLose() = 0;
    virtual void SaveWin() = 0;
};

// The coin-income factor of the current league; 1 while there is no arena manager.
inline float ArenaCoinBonus() {
    return ArenaLeague::current ? ArenaLeague::current->GetCurrentBonus() : 1.0f;
}
