/*
 * Carries a dormant survivor down to the ground and releases it. Start draws a hero kind, hangs
 * the survivor under the parachute and switches off its component, collider and physics. Each
 * FixedUpdate then measures the height, steers towards the camera target and calls Land on
 * touchdown or timeout. Land reverses what Start switched off; it also ends a parachute that got
 * no survivor, so landed_ is set on each way out.
 */
#include "battle/Parashute.h"

#include <algorithm>

#include "battle/CameraTarget.h"
#include "battle/SpawnManager.h"
#include "battle/SurvivorHuman.h"
#include "data/DataLoader.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(Parashute);

using engine::Vector3;

namespace {

// What a parachute can land on: everything but fighters, projectiles and triggers.
int GroundMask() {
    // Built on the first call and kept, as the layer names do not change.
    static const int fighters = engine::LayerMask::GetMask({"Survivor", "Zombie", "Bullet"});
    return engine::Physics::DefaultRaycastLayers & ~fighters;
}

}  // namespace

void Parashute::Fields(engine::FieldVisitor& v) {
    v.Field("rigid", rigid);
    v.Field("survivorPlace", survivorPlace);
    v.Field("speed", speed);
}

void Parashute::Start() {
    if (!cameraTarget) cameraTarget = engine::FindObjectOfType<CameraTarget>(true);
    const std::optional<HeroType> kind =
        SpawnManager::instance ? SpawnManager::instance->GetRandomSurvivorType() : std::nullopt;
    const DataLoader* loader = DataLoader::Instance();
    const engine::GameObject* original = kind && loader ? loader->GetSurvivorTemplate(*kind) : nullptr;
    if (!original) {
        engine::Log::Error("Parashute: no survivor to carry");
        // With nobody to carry, landing at once keeps an empty parachute from counting as
        // descending.
        Land();
        return;
    }
    engine::Transform& place = survivorPlace ? *survivorPlace : transform();
    engine::GameObject& made = engine::Instantiate(*original, &place);
    made.transform().SetLocalPositionAndRotation(Vector3::zero(), engine::Quaternion::identity());
    SurvivorHuman* hanging = made.GetComponent<SurvivorHuman>();
    if (!hanging) {
        engine::Log::Error("Parashute: the template of " + EnumName(*kind) + " is no survivor");
        engine::Destroy(made);
        Land();
        return;
    }
    if (engine::Animator* model = hanging->animator.get()) model->SetBool(SurvivorHuman::kRestBool, false);
    if (engine::Transform* body = hanging->body.get()) body->SetLocalRotation(engine::Quaternion::identity());
    // Kept disabled until Land, so the survivor does not act in the air.
    hanging->SetEnabled(false);
    survivor = hanging;
    survivorCollider = made.GetComponent<engine::Collider>();
    if (engine::Collider* collider = survivorCollider.get()) collider->SetEnabled(false);
    survivorRigidbody = made.GetComponent<engine::Rigidbody>();
    // Kinematic, so physics does not pull the survivor away from the parachute it hangs from.
    if (engine::Rigidbody* body = survivorRigidbody.get()) body->SetKinematic(true);
}

float Parashute::HeightAboveGround() const {
    const Vector3 at = transform().position();
    // At or below world height 0 the result is 0 or less, which FixedUpdate takes as touched down.
    if (at.y <= 0) return at.y;
    // From a little above, so a parachute resting on a surface still finds it.
    constexpr float kLift = 0.5f;
    engine::RaycastHit hit;
    // The ray reaches down to height 0. At height 10 over a roof at 3 it starts at 10.5, hits
    // after 7.5 and gives 7; with no hit, the height above 0 is returned.
    if (engine::Physics::Raycast(at + Vector3{0.0f, kLift, 0.0f}, Vector3::down(), hit, at.y + kLift,
                                 GroundMask(), engine::QueryTriggerInteraction::Ignore))
        return hit.distance - kLift;
    return at.y;
}

void Parashute::FixedUpdate() {
    if (landed_) return;
    const float dt = engine::Time::fixedDeltaTime();
    age_ += dt;
    // The age limit ends the descent even if no ground is ever found close enough.
    if (HeightAboveGround() <= kTouchdown || age_ >= kMaxDescent) {
        Land();
        return;
    }

    const Vector3 at = transform().position();
    // Without a camera target the centre is the point straight below, so the parachute only sinks.
    const Vector3 centre = cameraTarget ? cameraTarget->transform().position() : Vector3{at.x, 0.0f, at.z};
    // The gain clips any offset longer than 0.0001 to length 1, so the pace is the full speed near
    // or far. The limits below then act on y alone: 0.1 above ground with a step of 0.02 s, the
    // sink is held to 5 units per second.
    Vector3 velocity = Vector3::ClampMagnitude((centre - at) * kDirectionGain, 1.0f) * speed;
    // Over raised ground, or chasing a squad that runs, the way to the centre can level out: the
    // sink never drops below its floor, so the descent stays bounded.
    velocity.y = std::min(velocity.y, -kMinSinkSpeed);
    // Never sink below the ground in one step.
    velocity.y = std::max(velocity.y, -(HeightAboveGround() / dt));
    // A missing or kinematic body is not moved by a velocity, so the transform is stepped by hand.
    if (engine::Rigidbody* body = rigid.get(); body && !body->isKinematic())
        body->SetVelocity(velocity);
    else
        transform().SetPosition(at + velocity * dt);

    // The yaw halfway to facing the centre: a plain average of the two angles.
    const Vector3 flat{centre.x - at.x, 0.0f, centre.z - at.z};
    // Almost exactly above the centre there is no direction to face, so the yaw is left alone.
    if (flat.sqrMagnitude() > 1e-8f) {
        const float current = transform().eulerAngles().y;
        const float wanted = engine::Quaternion::LookRotation(flat).eulerAngles().y;
        // The gap is halved at each step: from 90 towards 30 the yaw goes to 60, then 45.
        transform().SetRotation(engine::Quaternion::Euler(0.0f, (current + wanted) / 2, 0.0f));
    }
}

void Parashute::Land() {
    if (landed_) return;
    // Set first, so a repeated call cannot free the survivor twice.
    landed_ = true;
    SurvivorHuman* freed = survivor.get();
    if (freed) {
        // Moved out before the parachute is destroyed, or the survivor would be destroyed along
        // with it.
        freed->transform().SetParent(TransformParentManager::Heroes());
        freed->transform().SetRotation(engine::Quaternion::identity());
        freed->SetEnabled(true);
        if (engine::Collider* collider = survivorCollider.get()) collider->SetEnabled(true);
        if (engine::Rigidbody* body = survivorRigidbody.get()) body->SetKinematic(false);
    }
    survivor = {};
    engine::Destroy(gameObject());
    // The game manager is told only when nobody was freed; otherwise a survivor has just joined
    // the heroes.
    if (!freed)
        if (GameManager* game = GameManager::instance) game->ParashuteGone();
}
