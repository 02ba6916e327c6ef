/*
 * Finds a clear spot for an air strike, drops a capsule on it and spreads the blast when the
 * capsule arrives. Start schedules ReadyToCheck, which runs CheckPlace; that routine moves the
 * marker until countEntries, kept by the trigger callbacks, falls to zero, then releases the
 * capsule and sets armed_. From then on OnTriggerEnter accepts the capsule, sets blown_ and starts
 * Bang, which passes the zombies it reaches to HitZombie.
 */
#include "battle/DropPlace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/ZombieHuman.h"
#include "data/DataLoader.h"
#include "engine/Collider.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(DropPlace);

using engine::Vector3;

void DropPlace::Fields(engine::FieldVisitor& v) {
    v.Field("countEntries", countEntries);
    v.Field("capsuleTemplate", capsuleTemplate);
    v.Field("bangSize", bangSize);
    v.Field("bombStartHeight", bombStartHeight);
    v.Field("explosionSound", explosionSound);
    v.Field("spriteObject", spriteObject);
    v.Field("sphereCollider", sphereCollider);
    v.Field("bangFx", bangFx);
    v.Field("tryTime", tryTime);
}

// Damage falls off with distance: a zombie with 100 maximum health takes 100 points at 4 units, 50
// at 8, and 40000 at the centre, where the distance is raised to 0.01. A distance that is not
// finite becomes the largest float, which brings ordinary health values down to 0.
int DropPlace::BlastDamage(float maxHealth, float distance) {
    // Written as a negation so that a NaN health also returns 0.
    if (!(maxHealth > 0)) return 0;
    const float d =
        std::isfinite(distance) ? std::max(distance, kNearest) : std::numeric_limits<float>::max();
    const float damage = maxHealth / d * kDamagePerHealth;
    // Converting a float beyond the int range is undefined, so the cap is applied before the cast.
    constexpr float kMost = 2147483520.0f;  // the largest float below INT_MAX
    return static_cast<int>(std::min(damage, kMost));
}

void DropPlace::Start() {
    if (!sphereCollider) sphereCollider = GetComponent<engine::SphereCollider>();
    if (!bangFx) bangFx = GetComponentInChildren<engine::ParticleSystem>(true);
    // countEntries is filled by physics callbacks, so an immediate check could read 0 beside an
    // obstacle not yet reported.
    Invoke(kReadyToCheck, &DropPlace::ReadyToCheck, kCheckDelay);
}

void DropPlace::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (object.CompareTag(kObstacleTag)) {
        ++countEntries;
        return;
    }
    const engine::GameObject* sign = spriteObject.get();
    // A capsule counts only after this marker has released its own, and only once; a marker
    // without a sign skips the visibility test.
    if (!object.CompareTag(kCapsuleTag) || !armed_ || blown_ || (sign && !sign->activeSelf())) return;
    blown_ = true;
    engine::Destroy(object);
    if (engine::GameObject* shown = spriteObject.get()) shown->SetActive(false);
    if (engine::ParticleSystem* fx = bangFx.get()) fx->Play();
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(explosionSound);
    StartCoroutine(kBang, Bang());
    // Bang runs as a routine of this object, so its bangSize physics ticks have to fit within
    // kLinger.
    engine::Destroy(gameObject(), kLinger);
}

void DropPlace::OnTriggerExit(engine::Collider& other) {
    // Without the floor, an exit that had no counted entry would leave -1, and the next obstacle
    // would bring it to 0 and look like a clear spot.
    if (other.gameObject().CompareTag(kObstacleTag)) countEntries = std::max(0, countEntries - 1);
}

void DropPlace::ReadyToCheck() {
    StartCoroutine(kCheckPlace, CheckPlace());
}

engine::Routine DropPlace::CheckPlace() {
    const float begun = engine::Time::time();
    while (true) {
        if (countEntries <= 0) {
            const engine::GameObject* original = capsuleTemplate.get();
            if (!original) {
                engine::Destroy(gameObject());
                co_return;
            }
            const Vector3 at = transform().position();
            engine::GameObject& capsule =
                engine::Instantiate(*original, {at.x, static_cast<float>(bombStartHeight), at.z},
                                    original->transform().rotation());
            if (engine::Rigidbody* body = capsule.GetComponent<engine::Rigidbody>())
                body->AddForce({0.0f, -kCapsulePush, 0.0f});
            if (engine::GameObject* sign = spriteObject.get()) sign->SetActive(true);
            armed_ = true;
            co_return;
        }
        const auto step = [] { return static_cast<float>(engine::Random::Range(-1, 2)); };
        // The upper bound is excluded, so each axis moves by -1, 0 or 1; both can be 0, which
        // leaves the marker in place for that frame.
        transform().SetPosition(transform().position() + Vector3{step(), 0.0f, step()});
        if (engine::Time::time() - begun > tryTime) {
            engine::Destroy(gameObject());
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine DropPlace::Bang() {
    // NameToLayer gives a negative number for an unknown layer name; the marker then keeps the
    // layer it has.
    if (const int layer = engine::LayerMask::NameToLayer(kBlastLayer); layer >= 0)
        gameObject().SetLayer(layer);
    static const int zombies = engine::LayerMask::GetMask({"Zombie"});
    engine::SphereCollider* sphere = sphereCollider.get();
    // Growth starts from the collider's own radius: with radius 1 and bangSize 5 the queries use
    // 2, 3, 4, 5 and 6.
    float radius = sphere ? sphere->radius() : 0.0f;
    // One growth step per physics tick, so every size of the blast meets the zombies it reaches
    // whatever the frame rate; each zombie is hurt once.
    for (int i = 0; i < bangSize; ++i) {
        radius += 1;
        if (engine::SphereCollider* s = sphereCollider.get()) s->SetRadius(radius);
        for (engine::Collider* collider : engine::Physics::OverlapSphere(
                 transform().position(), radius, zombies, engine::QueryTriggerInteraction::Ignore))
            if (ZombieHuman* zombie = collider->GetComponentInParent<ZombieHuman>()) HitZombie(*zombie);
        co_await engine::WaitForFixedUpdate{};
    }
    if (engine::SphereCollider* s = sphereCollider.get()) s->SetEnabled(false);
}

void DropPlace::HitZombie(ZombieHuman& zombie) {
    const engine::GameObject& object = zombie.gameObject();
    if (!object.CompareTag("Zombie") && !object.CompareTag("ZombieBoss")) return;
    // The growing sphere finds the same zombie again on later ticks, and perhaps through several
    // colliders; the insert succeeds only the first time.
    if (!hit_.insert(zombie.id()).second || zombie.countHealth <= 0) return;
    const float d = Vector3::Distance(transform().position(), zombie.transform().position());
    zombie.TakeDamage(static_cast<float>(BlastDamage(zombie.maxCountHealth, d)));
    if (zombie.countHealth < 0)
        if (DataLoader* loader = DataLoader::Instance()) loader->SaveDeadByCapsule(zombie.zombieType);
}
