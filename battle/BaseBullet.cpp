/*
 * Carries a projectile from creation to impact: Awake prepares the body and the layer rules, Start
 * calls the overridable SetUp, and the first contact deals the damage and ends the flight. The
 * damage is read only at that contact, so the shooter can still set it after creation. The free
 * functions define which tags and layers matter to projectiles.
 */
#include "battle/BaseBullet.h"

#include "battle/ZombieHuman.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"

VEXLINGS_COMPONENT(BaseBullet);

bool IsZombieTag(std::string_view tag) {
    return tag == "Zombie" || tag == "ZombieBoss";
}

int ZombieLayerMask() {
    const int layer = engine::LayerMask::NameToLayer("Zombie");
    // Layer 8 gives 1 << 8 = 256. An unknown name gives a negative number, which must not be used
    // as a shift.
    return layer >= 0 ? 1 << layer : 0;
}

void KeepClearOfSquad(const engine::GameObject& projectile) {
    const int survivors = engine::LayerMask::NameToLayer("Survivor");
    // Skipped when the projectile shares the survivors' layer, or survivors would stop colliding
    // with each other.
    if (survivors >= 0 && projectile.layer() != survivors)
        engine::Physics::IgnoreLayerCollision(projectile.layer(), survivors, true);
    // Only a layer of their own may ignore itself; default-layer scenery must still meet itself.
    if (projectile.layer() == engine::LayerMask::NameToLayer("Bullet"))
        engine::Physics::IgnoreLayerCollision(projectile.layer(), projectile.layer(), true);
}

void BaseBullet::Fields(engine::FieldVisitor& v) {
    v.Field("rigid", rigid);
    v.Field("speed", speed);
    v.Field("damage", damage);
    v.Field("bulletObject", bulletObject);
    v.Field("hitFx", hitFx);
}

void BaseBullet::Awake() {
    if (!rigid) rigid = GetComponent<engine::Rigidbody>();
    KeepClearOfSquad(gameObject());
}

void BaseBullet::Start() {
    SetUp();
}

void BaseBullet::SetUp() {
    const engine::Vector3 right = transform().right();
    // Height is dropped to keep the flight level. The rest is not rescaled: a right axis of (0.8,
    // 0.6, 0) at speed 20 flies at 16.
    if (engine::Rigidbody* body = rigid.get())
        body->SetVelocity(engine::Vector3{right.x, 0, right.z} * speed);
    engine::Destroy(gameObject(), kLifetime);
}

void BaseBullet::OnCollisionEnter(const engine::Collision& collision) {
    if (hasHit_) return;
    // Set before anything else, so one bullet hurts at most one zombie.
    hasHit_ = true;
    // Pinned where it struck: a stopped dynamic body would otherwise fall and touch again.
    if (engine::Rigidbody* body = rigid.get()) {
        body->SetVelocity(engine::Vector3::zero());
        body->SetKinematic(true);
    }
    // Without contact points the bullet stays where it is.
    if (!collision.contacts.empty()) transform().SetPosition(collision.contacts.front().point);
    engine::GameObject* other = collision.gameObject();
    if (other && IsZombieTag(other->tag)) {
        if (ZombieHuman* zombie = other->GetComponent<ZombieHuman>()) zombie->TakeDamage(damage);
    }
    if (engine::GameObject* visible = bulletObject.get()) visible->SetActive(false);
    if (engine::GameObject* fx = hitFx.get()) fx->SetActive(true);
    engine::Destroy(gameObject(), kAfterHit);
}
