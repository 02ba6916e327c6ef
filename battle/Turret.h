// Turret: the gun on the car. While enabled it turns the whole turret object towards the nearest
// zombie in sight and fires from its muzzles in turn every `shootDelay` seconds once it faces the
// target. It fires straight bullets (turned at random by up to `spread` degrees) or chain bolts, and
// its damage per shot comes from the current league when it first ticks.
//
// Targets: within `refindTargetTime` of the last full search the target is only re-confirmed by a
// horizontal sight ray from one unit above the turret's footprint; after that window, or when the
// ray no longer sees it, the nearest zombie in sight within `aimDistance` is chosen again.
#pragma once

#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

class Turret : public engine::Component {
public:
    static constexpr float kEyeHeight = 1.0f;  // height of the sight rays
    static constexpr float kFacing = 2.0f;     // degrees within which it faces its target

    // --- settings (template) ---
    std::vector<engine::Ref<engine::ParticleSystem>> bulletsSpawns;  // the muzzles, used in turn
    engine::Ref<engine::GameObject> bulletTemplate;                  // a straight bullet or a Lightning
    float aimDistance = 10;                                          // search radius and sight-ray length
    float spread = 10;                   // degrees of random turn of straight bullets, either way
    engine::LayerMask maskAimSurvivors;  // what a sight ray can hit
    bool isLightning = false;            // the template is a Lightning
    float damageScale = 1;               // factor on the damage of bolts
    float refindTargetTime = 1.5f;
    std::vector<engine::AudioClip> shotSounds;  // one is played per shot
    float shootDelay = 0.3f;                    // seconds between shots

    // --- state ---
    float reload = 0;        // seconds until the next shot may be fired
    float lastFindTime = 0;  // game time of the last full search
    engine::Ref<engine::Transform> targetZombie;
    int currentSpawnNum = 0;  // next muzzle
    float damage = 0;         // per shot; from the league at the first tick
    engine::Ref<engine::Transform> targetRotation;
    bool isLookAtTarget = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;   // takes the league's turret damage
    void Update() override;  // reload, search, turn, fire

    void FindTargetShoot();
    void CalculateBodyRotation();
    virtual void AddBullet();
};
