#include "battle/DoubleGunSurvivor.h"

#include "engine/ParticleSystem.h"

VEXLINGS_COMPONENT(DoubleGunSurvivor);

void DoubleGunSurvivor::Fields(engine::FieldVisitor& v) {
    SoldierSurvivor::Fields(v);
    v.Field("bulletsSpawn2", bulletsSpawn2);
    v.Field("firstGunNow", firstGunNow);
}

void DoubleGunSurvivor::Start() {
    SoldierSurvivor::Start();
    // A template missing its second gun fires from the one it has rather than every other shot from none.
    bulletsSpawns.clear();
    for (const auto& muzzle : {bulletsSpawn, bulletsSpawn2})
        if (muzzle) bulletsSpawns.push_back(muzzle);
}

void DoubleGunSurvivor::AddBullet() {
    if (bulletsSpawns.size() == 2) {
        firstGunNow = !firstGunNow;
        bulletsSpawn = bulletsSpawns[firstGunNow ? 0 : 1];
    }
    SoldierSurvivor::AddBullet();
}
