#include "battle/Mine.h"

#include "battle/BaseBullet.h"
#include "battle/ZombieHuman.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(Mine);

void Mine::Fields(engine::FieldVisitor& v) {
    v.Field("damage", damage);
    v.Field("bangSize", bangSize);
    v.Field("bangTimeout", bangTimeout);
    v.Field("mineObject", mineObject);
    v.Field("bangFx", bangFx);
    v.Field("explosionSound", explosionSound);
    v.Field("rigid", rigid);
    v.Field("bangIs", bangIs);
}

void Mine::Awake() {
    if (!rigid) rigid = GetComponent<engine::Rigidbody>();
    KeepClearOfSquad(gameObject());
    Invoke(kBangNow, &Mine::BangNow, bangTimeout);
}

void Mine::Start() {
    const engine::Vector3 right = transform().right();
    if (engine::Rigidbody* body = rigid.get())
        body->AddForce(engine::Vector3{right.x, 0, right.z} * kThrowForce);
}

void Mine::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::Rigidbody* body = rigid.get()) body->SetVelocity(engine::Vector3::zero());
    engine::GameObject* other = collision.gameObject();
    if (!other) return;
    if (IsZombieTag(other->tag))
        if (ZombieHuman* zombie = other->GetComponent<ZombieHuman>()) zombie->TakeDamage(damage);
    if (!bangIs && other->tag != "Ground") BangNow();
}

void Mine::BangNow() {
    if (bangIs) return;
    StartCoroutine(Bang());
}

engine::Routine Mine::Bang() {
    CancelInvoke(kBangNow);
    bangIs = true;
    if (engine::GameObject* visible = mineObject.get()) visible->SetActive(false);
    if (engine::GameObject* fx = bangFx.get()) fx->SetActive(true);
    // The blast stands where the mine lay, growing into what surrounds it; still a moving body, so
    // it keeps meeting the zombies it grows into.
    if (engine::Rigidbody* body = rigid.get()) {
        body->SetVelocity(engine::Vector3::zero());
        body->SetUseGravity(false);
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    engine::SphereCollider* sphere = GetComponent<engine::SphereCollider>();
    // One growth step per physics tick, so every size of the blast meets the zombies it reaches
    // whatever the frame rate.
    for (int i = 0; i < bangSize && sphere; ++i) {
        sphere->SetRadius(sphere->radius() + 1);
        co_await engine::WaitForFixedUpdate{};
    }
    if (sphere) sphere->SetEnabled(false);
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(explosionSound, -1);
    engine::Destroy(gameObject(), kAfterBang);
}
