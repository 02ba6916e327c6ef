// SoldierSurvivor: a survivor that aims and shoots by itself. Every frame, once reloaded, it looks for
// the nearest zombie in sight, turns its body to it and, once facing it, fires one shot and reloads
// for `shootDelay` seconds. A miner throws instead: the shot follows the "Throw" animation by
// kThrowDelay seconds. After the last search with a target it turns back to the move point.
//
// Targets: within `refindTargetTime` of the last full search the target is only re-confirmed by a
// sight ray from the body (rising one unit over the whole ray); after that window, or when the ray no
// longer sees it, the nearest zombie in sight within `aimDistance` is chosen again (strictly nearer
// wins, so the first found keeps ties).
#pragma once

#include <string_view>

#include "battle/SightSearch.h"
#include "battle/SurvivorHuman.h"
#include "engine/LayerMask.h"

class SoldierSurvivor : public SurvivorHuman {
public:
    static constexpr std::string_view kAddBullet = "AddBullet";  // the miner's delayed throw
    static constexpr float kThrowDelay = 0.3f;
    static constexpr float kSightRise = 1.0f;     // vertical component of the sight rays' direction
    static constexpr float kTurnBackMin = 1.0f;   // RotateForward comes at least this late
    static constexpr float kTurnBackLead = 0.3f;  // ... and this long after the next shot is due

    // --- weapon (template) ---
    engine::Ref<engine::ParticleSystem> bulletsSpawn;  // the muzzle: shot placement and flash
    engine::Ref<engine::GameObject> bulletTemplate;    // the projectile
    float aimDistance = 10;                            // search radius and sight-ray length
    engine::LayerMask maskAimSurvivors;                // what a sight ray can hit
    float refindTargetTime = 1.5f;

    // --- state ---
    float reload = 0;        // seconds until the next shot may be fired
    float lastFindTime = 0;  // game time of the last full search
    engine::Ref<engine::Transform> targetZombie;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;  // the shooter tick (it turns the body too)

    void FindTargetShoot();
    // Fires one shot from the muzzle.
    virtual void AddBullet();
    // Gives a freshly made projectile the hero's damage: a bullet's, else a mine's or rocket's, else
    // a shotgun shot's.
    void SetBulletDamage(engine::GameObject& projectile) const;

protected:
    // The sight rays of the body (of the survivor itself without one).
    SightRay Sight() const;
    // The projectile made at the muzzle (under the bullets container), or nullptr without a muzzle
    // or template.
    engine::GameObject* MakeProjectile();
    void SetShootAnimation();
};
