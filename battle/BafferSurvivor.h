// BafferSurvivor: the cook. It does not shoot: every `bafDelay` seconds it buffs the nearest other
// survivor within `bafDistance` that is not buffed yet (never a medic or another cook), dividing its
// cadence by `bafValue` for a while, and turns to face it for half a second. For this hero the damage
// column of the level table is a rate: bafDelay = 1 / that rate (buffs per second).
#pragma once

#include <string_view>

#include "battle/SurvivorHuman.h"

class BafferSurvivor : public SurvivorHuman {
public:
    static constexpr std::string_view kDoIt = "DoIt";  // the buffing loop, scheduled by name
    static constexpr float kFaceTime = 0.5f;           // seconds it faces the one it buffed

    float bafDistance = 4;                         // reach of a buff
    float bafValue = 2;                            // the cadence multiplier given
    float bafDelay = 1;                            // seconds between buffs: 1 / the hero's rate at its level
    engine::Ref<engine::ParticleSystem> bafferFx;  // played on each buff
    engine::Ref<SurvivorHuman> targetSurvivor;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;  // the survivor set-up, then the buffing loop

    // A cook upgrade sets the buff delay from the new rate (a rate of 0 keeps the old delay).
    bool TakesUpgradeOf(HeroType upgraded) const override {
        return upgraded == HeroType::COOK || SurvivorHuman::TakesUpgradeOf(upgraded);
    }
    void TakeUpgrade(HeroType upgraded, float value) override {
        if (upgraded != HeroType::COOK) return SurvivorHuman::TakeUpgrade(upgraded, value);
        if (value > 0) bafDelay = 1.0f / value;
    }
    // One round of the buffing loop; schedules the next.
    void DoIt();
    // The buff target for this round; the cook's body follows each accepted candidate.
    void FindTargetSurvivor();
};
