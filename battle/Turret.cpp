/*
 * Each tick either counts down the reload or searches for a target, turns towards it and fires
 * once the turret faces it. The search chooses targetZombie, while the body turns to
 * targetRotation, which is copied from it only on ticks that search. Shots take the muzzles in
 * rotation, and isLightning decides whether a shot is handed its target or flies off with a random
 * turn.
 */
#include "battle/Turret.h"

#include "battle/BaseBullet.h"
#include "battle/Lightning.h"
#include "battle/SightSearch.h"
#include "data/ArenaLeague.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "flow/TransformParentManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(Turret);

void Turret::Fields(engine::FieldVisitor& v) {
    v.Field("bulletsSpawns", bulletsSpawns);
    v.Field("bulletTemplate", bulletTemplate);
    v.Field("aimDistance", aimDistance);
    v.Field("spread", spread);
    v.Field("maskAimSurvivors", maskAimSurvivors);
    v.Field("isLightning", isLightning);
    v.Field("damageScale", damageScale);
    v.Field("reload", reload);
    v.Field("refindTargetTime", refindTargetTime);
    v.Field("lastFindTime", lastFindTime);
    v.Field("targetZombie", targetZombie);
    v.Field("currentSpawnNum", currentSpawnNum);
    v.Field("damage", damage);
    v.Field("targetRotation", targetRotation);
    v.Field("shotSounds", shotSounds);
    v.Field("isLookAtTarget", isLookAtTarget);
    v.Field("shootDelay", shootDelay);
}

void Turret::Start() {
    if (ArenaLeague* arena = ArenaLeague::current) damage = arena->GetCurrentArenaTurretDamage();
}

void Turret::Update() {
    // The turret keeps turning while it reloads but does not search. The tick that brings reload
    // to zero also returns here, so the next shot waits for a later tick.
    if (reload > 0) {
        reload -= engine::Time::deltaTime();
        CalculateBodyRotation();
        return;
    }
    FindTargetShoot();
    targetRotation = targetZombie;
    // Must run between the search and the firing test, because it refreshes isLookAtTarget for the
    // target just chosen.
    CalculateBodyRotation();
    if (targetZombie && isLookAtTarget) {
        reload = shootDelay;
        AddBullet();
    }
}

void Turret::FindTargetShoot() {
    const engine::Vector3 at = transform().position();
    const SightRay ray{{at.x, kEyeHeight, at.z}, 0.0f, aimDistance, maskAimSurvivors};
    const float now = engine::Time::time();
    // Confirming a target does not renew lastFindTime: after a search at 10.0 with a window of
    // 1.5, one ray is enough until 11.5, then a nearer zombie can take over.
    if (engine::Transform* target = targetZombie.get(); target && now - lastFindTime < refindTargetTime) {
        if (ray.ZombieTowards(target->position())) return;
    }
    targetZombie = SightRay::NoneWithin(at, aimDistance) ? nullptr : ray.NearestZombie(at, aimDistance);
    lastFindTime = now;
}

void Turret::CalculateBodyRotation() {
    isLookAtTarget = false;
    const engine::Transform* target = targetRotation.get();
    if (!target) return;
    const float wanted = engine::YawOf(target->position() - transform().position());
    // Halves the remaining angle each tick, whatever the frame time. For a still target 40 degrees
    // off, the error goes 20, 10, 5, 2.5, 1.25, so the turret counts as facing it on the fifth
    // tick.
    const float yaw = engine::Mathf::LerpAngle(transform().eulerAngles().y, wanted, 0.5f);
    transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    isLookAtTarget = std::abs(engine::Mathf::DeltaAngle(yaw, wanted)) < kFacing;
}

void Turret::AddBullet() {
    const engine::GameObject* original = bulletTemplate.get();
    if (!original || bulletsSpawns.empty()) return;
    if (currentSpawnNum < 0 || currentSpawnNum >= static_cast<int>(bulletsSpawns.size())) currentSpawnNum = 0;
    engine::ParticleSystem* muzzle = bulletsSpawns[static_cast<std::size_t>(currentSpawnNum)].get();
    // Advanced before the null check, so a missing muzzle costs one shot and the next shot uses
    // the following one.
    currentSpawnNum = (currentSpawnNum + 1) % static_cast<int>(bulletsSpawns.size());
    if (!muzzle) return;
    engine::Transform& spawn = muzzle->transform();
    engine::GameObject& shot =
        engine::Instantiate(*original, spawn.position(), spawn.rotation(), TransformParentManager::Bullets());
    if (isLightning) {
        Lightning* bolt = shot.GetComponent<Lightning>();
        engine::Transform* target = targetZombie.get();
        if (bolt && target) {
            bolt->damage = damage * damageScale;
            bolt->DoIt(*target, spawn);
        }
    } else {
        const float turn = engine::Random::Range(-spread, spread);
        // The turn is about the world's up axis, on top of the muzzle's rotation, so it changes
        // the heading and keeps the muzzle's pitch.
        shot.transform().SetRotation(engine::Quaternion::AngleAxis(turn, engine::Vector3::up()) *
                                     shot.transform().rotation());
        if (BaseBullet* bullet = shot.GetComponent<BaseBullet>()) bullet->damage = damage;
        muzzle->Play();
    }
    if (SoundManager* sound = SoundManager::Instance; sound && !shotSounds.empty())
        sound->PlaySound(shotSounds[static_cast<std::size_t>(
                             engine::Random::Range(0, static_cast<int>(shotSounds.size())))],
                         -1);
}
