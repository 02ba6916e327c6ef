// DoubleGunSurvivor: a shooter with two guns, firing from the other one on every shot (the first shot
// comes from the second muzzle, since the soldier's muzzle starts as the first).
#pragma once

#include <vector>

#include "battle/SoldierSurvivor.h"

class DoubleGunSurvivor : public SoldierSurvivor {
public:
    engine::Ref<engine::ParticleSystem> bulletsSpawn2;               // the second muzzle
    bool firstGunNow = true;                                         // the first muzzle fired last
    std::vector<engine::Ref<engine::ParticleSystem>> bulletsSpawns;  // both muzzles, from Start

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void AddBullet() override;
};
