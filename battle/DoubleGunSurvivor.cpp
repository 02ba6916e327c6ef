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
    bulletsSpawns = {bulletsSpawn, bulletsSpawn2};
}

void DoubleGunSurvivor::AddBullet() {
    if (bulletsSpawns.size() == 2) {
        firstGunNow = !firstGunNow;
        bulletsSpawn = bulletsSpawns[firstGunNow ? 0 : 1];
    }
    SoldierSurvivor::AddBullet();
}
