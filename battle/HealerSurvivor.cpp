/*
 * Shoots lightning at zombies and heals other survivors on a separate timer. AddBullet replaces
 * the soldier's shot with a bolt to the target, while DoIt heals the patient held in
 * targetSurvivor and schedules itself again.
 */
#include "battle/HealerSurvivor.h"

#include "battle/Lightning.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(HealerSurvivor);

void HealerSurvivor::Fields(engine::FieldVisitor& v) {
    SoldierSurvivor::Fields(v);
    v.Field("healDistance", healDistance);
    v.Field("healValue", healValue);
    v.Field("healDelay", healDelay);
    v.Field("healFx", healFx);
}

void HealerSurvivor::Start() {
    SoldierSurvivor::Start();
    isBaffed = true;
    Invoke(kDoIt, &HealerSurvivor::DoIt, healDelay);
}

void HealerSurvivor::AddBullet() {
    engine::GameObject* shot = MakeProjectile();
    if (!shot) return;
    SetBulletDamage(*shot);
    Lightning* bolt = shot->GetComponent<Lightning>();
    engine::Transform* target = targetZombie.get();
    if (bolt && target) bolt->DoIt(*target, bulletsSpawn->transform());
    PlayRandomShotSound();
    SetShootAnimation();
}

void HealerSurvivor::DoIt() {
    SurvivorHuman* patient = targetSurvivor.get();
    // A patient is kept while it can still be healed; the distance is tested only when a new one
    // is chosen.
    if (!patient || !patient->ReadyToHeal()) FindTargetSurvivor();
    patient = targetSurvivor.get();
    if (patient && patient->ReadyToHeal()) {
        // Healing is negative damage: a healValue of 10 is passed as -10.
        patient->TakeDamage(-static_cast<float>(healValue));
        if (SoundManager* sound = SoundManager::Instance) sound->PlayHealSound();
        if (engine::ParticleSystem* fx = healFx.get()) fx->Play();
    }
    // Scheduled again even when nobody was healed; otherwise the healing would stop at the first
    // idle round.
    Invoke(kDoIt, &HealerSurvivor::DoIt, healDelay);
}

void HealerSurvivor::FindTargetSurvivor() {
    targetSurvivor.Reset();
    const engine::Vector3 at = transform().position();
    float best = 0;
    for (SurvivorHuman* other : OtherSurvivors()) {
        if (!other->ReadyToHeal()) continue;
        const float distance = engine::Vector3::Distance(at, other->transform().position());
        if (distance > healDistance) continue;
        // The first candidate in range is taken whatever best holds, then only a nearer one
        // replaces it: distances 6, 4 and 5 end with 4.
        if (!targetSurvivor || distance < best) {
            targetSurvivor = other;
            best = distance;
        }
    }
}
