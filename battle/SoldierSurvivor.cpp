/*
 * Runs the shooter as a per-frame cycle: count down the reload, or else search, turn and perhaps
 * fire. FindTargetShoot keeps targetZombie, Update hands it to targetRotation for TurnBody, and a
 * shot passes through AddBullet, which makes, arms and announces the projectile. A delayed
 * RotateForward, rebooked while there is a target, ends the aiming pose.
 */
#include "battle/SoldierSurvivor.h"

#include <algorithm>

#include "battle/BaseBullet.h"
#include "battle/Mine.h"
#include "battle/ShotGunBullet.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(SoldierSurvivor);

void SoldierSurvivor::Fields(engine::FieldVisitor& v) {
    SurvivorHuman::Fields(v);
    v.Field("bulletsSpawn", bulletsSpawn);
    v.Field("bulletTemplate", bulletTemplate);
    v.Field("aimDistance", aimDistance);
    v.Field("maskAimSurvivors", maskAimSurvivors);
    v.Field("refindTargetTime", refindTargetTime);
}

void SoldierSurvivor::Update() {
    // No search happens while reloading, so the body keeps turning to the last target. The frame
    // that brings reload to zero or below still returns; the next one may fire.
    if (reload > 0) {
        reload -= engine::Time::deltaTime();
        TurnBody();
        return;
    }
    FindTargetShoot();
    if (targetZombie) targetRotation = targetZombie;
    TurnBody();
    // A shootDelay of 0.5 gives 1.0 and one of 2 gives 2.3, so the turn back never comes before
    // the next shot is due.
    const float turnBack = std::max(kTurnBackMin, shootDelay + kTurnBackLead);
    if (targetZombie) {
        CancelInvoke(kRotateForward);
        if (isLookAtTarget) {
            // Set before the shot, so a miner's reload runs from the start of the throw, not from
            // the projectile's appearance.
            reload = shootDelay;
            if (heroType == HeroType::MINER) {
                Invoke(kAddBullet, &SoldierSurvivor::AddBullet, kThrowDelay);
                if (engine::Animator* model = animator.get()) model->SetTrigger(kThrowTrigger);
            } else {
                AddBullet();
            }
        }
        Invoke(kRotateForward, &SurvivorHuman::RotateForward, turnBack);
    } else if (!IsInvoking(kRotateForward)) {
        // Searching every frame without a target: one pending turn back is enough, and keeps the
        // first one's timing (the turn back itself changes nothing when repeated).
        Invoke(kRotateForward, &SurvivorHuman::RotateForward, turnBack);
    }
}

void SoldierSurvivor::FindTargetShoot() {
    const float now = engine::Time::time();
    // Confirming the target leaves lastFindTime alone, so the window is not extended: after a
    // search at 10.0 with 1.5 seconds, a nearer zombie is ignored until 11.5 unless sight is lost.
    if (engine::Transform* target = targetZombie.get(); target && now - lastFindTime < refindTargetTime) {
        if (Sight().ZombieTowards(target->position())) return;
    }
    const engine::Vector3 centre = transform().position();
    // Distance is measured from the survivor itself, while the sight rays start at the body.
    // NoneWithin skips the ray search when nobody is in range.
    targetZombie =
        SightRay::NoneWithin(centre, aimDistance) ? nullptr : Sight().NearestZombie(centre, aimDistance);
    lastFindTime = now;
}

SightRay SoldierSurvivor::Sight() const {
    const engine::Transform* eye = body.get();
    return {(eye ? *eye : transform()).position(), kSightRise, aimDistance, maskAimSurvivors};
}

engine::GameObject* SoldierSurvivor::MakeProjectile() {
    const engine::GameObject* original = bulletTemplate.get();
    const engine::ParticleSystem* muzzle = bulletsSpawn.get();
    // Both are checked before anything is made, so a null result leaves no stray object behind.
    if (!original || !muzzle) return nullptr;
    const engine::Transform& at = muzzle->transform();
    return &engine::Instantiate(*original, at.position(), at.rotation(), TransformParentManager::Bullets());
}

void SoldierSurvivor::AddBullet() {
    engine::GameObject* shot = MakeProjectile();
    if (!shot) return;
    SetBulletDamage(*shot);
    // The muzzle needs no check here: MakeProjectile returns nullptr without one.
    bulletsSpawn->Play();
    PlayRandomShotSound();
    SetShootAnimation();
}

void SoldierSurvivor::SetBulletDamage(engine::GameObject& projectile) const {
    // The first component found wins and the others are not looked at; a projectile with none of
    // them keeps its own damage.
    if (BaseBullet* bullet = projectile.GetComponent<BaseBullet>())
        bullet->damage = heroDamage;
    else if (Mine* mine = projectile.GetComponent<Mine>())
        mine->damage = heroDamage;
    else if (ShotGunBullet* shotgun = projectile.GetComponent<ShotGunBullet>())
        shotgun->damage = heroDamage;
}

void SoldierSurvivor::SetShootAnimation() {
    engine::Animator* model = animator.get();
    // shootExists is worked out in SurvivorHuman::Start; RotateForward clears this flag again.
    if (model && shootExists) model->SetBool(kShootBool, true);
}
