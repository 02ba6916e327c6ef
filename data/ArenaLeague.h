// ArenaLeague: the arena leagues as the layers below the arena reach them. The league manager
// (arena/ArenaManager) implements it and registers itself as `current` while it lives; the coin
// incomes read the league bonus, the car, its stops, the canisters and the turret read the current
// row, and the game mode controller books a ranked match. Without a league (a test scene, the
// manager torn down) the accessors give the first arena's neutral values.
#pragma once

#include "engine/Component.h"

class ArenaLeague : public engine::Component {
public:
    static inline ArenaLeague* current = nullptr;

    // The factor applied to every coin income.
    virtual float GetCurrentBonus() const = 0;
    // The current row: zombie power of a stage group, turret damage per shot, wave limit.
    virtual float GetCurrentStagePower() const = 0;
    virtual float GetCurrentArenaTurretDamage() const = 0;
    virtual int GetCurrentArenaWaveNumber() const = 0;
    // The player's league position, from 1.
    virtual int GetCurrentArenaNumber() const = 0;
    virtual int GetCurrentStageNumber() const = 0;
    // A ranked match: charged at its start, credited on a win, booked on a loss.
    virtual void StartArenaGame() = 0;
    virtual void SaveWin() = 0;
    virtual void SaveLose() = 0;

    static float Bonus() { return current ? current->GetCurrentBonus() : 1.0f; }
    static float StagePower() { return current ? current->GetCurrentStagePower() : 0.0f; }
    static float TurretDamage() { return current ? current->GetCurrentArenaTurretDamage() : 0.0f; }
    static int WaveNumber() { return current ? current->GetCurrentArenaWaveNumber() : 1; }
};
