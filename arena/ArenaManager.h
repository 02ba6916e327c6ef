// The arena leagues. So far only the coin-income factor every income reads:
// 1 in the first arena and bonusPercentage more for each arena above it.
#pragma once

#include "data/ArenaLeague.h"

class ArenaManager : public ArenaLeague {
public:
    static inline ArenaManager* instance = nullptr;

    int bonusPercentage = 50;  // coin bonus per arena above the first, in percent
    int currentArena = 0;      // arena index, from 0
    float currentBonus = 0;    // bonusPercentage * currentArena / 100

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    // The factor applied to every coin income.
    float GetCurrentBonus() const override { return 1 + currentBonus; }
    void CalculateCurrentArenaBonus();

    // Game mode controller: the league's wave limit, the match charged in advance, its result.
    int GetCurrentArenaWaveNumber() const override { return 1; }
    // The car turret's damage per shot in the current league (until the league table is read).
    float GetCurrentArenaTurretDamage() const override { return 100; }
    void StartArenaGame() override;
    void SaveLose() override;
    void SaveWin() override;
};
