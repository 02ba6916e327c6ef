/*
 * Fires one shot per AddBullet call, turned by an angle carried over from the shot before.
 */
#include "battle/SMGSurvivor.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"

VEXLINGS_COMPONENT(SMGSurvivor);

void SMGSurvivor::Fields(engine::FieldVisitor& v) {
    SoldierSurvivor::Fields(v);
    v.Field("spread", spread);
    v.Field("spreadSpeed", spreadSpeed);
    v.Field("currentSpreadDirection", currentSpreadDirection);
}

void SMGSurvivor::AddBullet() {
    engine::GameObject* shot = MakeProjectile();
    if (!shot) return;
    SetBulletDamage(*shot);
    // Tested before the step is added, so the turn may pass the limit once: with the defaults 8
    // exceeds 7, the step becomes -2 and the next shot turns by 6.
    if (currentSpreadDirection >= spread || currentSpreadDirection <= -spread) spreadSpeed = -spreadSpeed;
    currentSpreadDirection += spreadSpeed;
    engine::Transform& t = shot->transform();
    t.SetRotation(engine::Quaternion::AngleAxis(currentSpreadDirection, engine::Vector3::up()) *
                  t.rotation());
    bulletsSpawn->Play();
    PlayRandomShotSound();
    SetShootAnimation();
}
