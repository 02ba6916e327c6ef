// BaseBullet: the straight bullet, also the shotgun's pellet and the SMG's bullet. It flies along its
// own right axis at `speed` from its first tick, lives at most kLifetime seconds, and on its first
// solid contact stops at the contact point, hurts the zombie it met (if it met one), swaps its
// visible bullet for the impact effect and goes kAfterHit seconds later. Later contacts are ignored.
#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class BaseBullet : public engine::Component {
public:
    static constexpr float kLifetime = 3.0f;  // seconds of flight before a miss is removed
    static constexpr float kAfterHit = 1.0f;  // seconds the impact effect stays

    // --- settings (template) ---
    engine::Ref<engine::Rigidbody> rigid;          // own rigid body; taken from the object when unset
    float speed = 20;                              // units per second
    float damage = 10;                             // set by the shooter right after instantiation
    engine::Ref<engine::GameObject> bulletObject;  // the visible bullet, hidden on a hit
    engine::Ref<engine::GameObject> hitFx;         // the impact effect, shown on a hit

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;  // takes the rigid body, keeps projectiles clear of the squad
    void Start() override;  // runs SetUp at the first tick

    // The flight's set-up at the first tick: velocity along the right axis, removal after kLifetime.
    virtual void SetUp();
    // The first contact is the hit; a bullet that has hit ignores every later contact.
    void OnCollisionEnter(const engine::Collision& collision) override;

    bool hasHit() const { return hasHit_; }

private:
    bool hasHit_ = false;
};

// Projectiles hurt only these.
bool IsZombieTag(std::string_view tag);
// The mask of the layer named "Zombie" (0 when no layer has that name): what shooters search.
int ZombieLayerMask();

// Projectiles fly through the squad and through each other: the layer of `projectile` stops meeting
// the "Survivor" layer and itself. Idempotent; every projectile calls it when it is created.
void KeepClearOfSquad(const engine::GameObject& projectile);
