// HealerSurvivor: the medic. It shoots as a soldier, but its shot is a chain bolt started at its
// target, and every `healDelay` seconds it heals `healValue` into the nearest other survivor within
// `healDistance` that is below full health (keeping its patient until the patient is whole again).
// It counts as buffed for good, so buffers never pick it.
#pragma once

#include <string_view>

#include "battle/SoldierSurvivor.h"

class HealerSurvivor : public SoldierSurvivor {
public:
    static constexpr std::string_view kDoIt = "DoIt";  // the healing loop, scheduled by name

    float healDistance = 4;                      // reach of a heal
    int healValue = 1;                           // health given per heal
    float healDelay = 1;                         // seconds between heals
    engine::Ref<engine::ParticleSystem> healFx;  // played on each heal
    engine::Ref<SurvivorHuman> targetSurvivor;   // the patient

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;      // the survivor set-up, then the healing loop
    void AddBullet() override;  // the chain bolt

    // Every medic takes a medic upgrade as its damage.
    bool TakesUpgradeOf(HeroType upgraded) const override {
        return upgraded == HeroType::MEDIC || SoldierSurvivor::TakesUpgradeOf(upgraded);
    }
    // One round of the healing loop; schedules the next.
    void DoIt();
    // The patient for this round: the nearest other live survivor in reach below full health.
    void FindTargetSurvivor();
};
