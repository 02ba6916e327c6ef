/*
 * Picks a zombie inside the trigger, flings it at the prey along an arc and drags a trail behind
 * it. The trigger callback chooses the zombie and fixes the landing point, then starts the Throw
 * routine, which moves the body once a frame until it comes down. readyToThrow spaces the throws;
 * the trail and landing effect are created on demand and kept in zombieTrail and flyEndFx for the
 * next throw.
 */
#include "battle/ClownZombie.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "engine/TrailRenderer.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(ClownZombie);

using engine::Vector3;

namespace {
constexpr std::string_view kZombieTag = "Zombie";
}

void ClownZombie::Fields(engine::FieldVisitor& v) {
    ZombieHuman::Fields(v);
    v.Field("readyToThrow", readyToThrow);
    v.Field("throwDelay", throwDelay);
    v.Field("throwDistance", throwDistance);
    v.Field("maskThrowZombie", maskThrowZombie);
    v.Field("zombieTrail", zombieTrail);
    v.Field("flyEndFx", flyEndFx);
}

void ClownZombie::OnTriggerStay(engine::Collider& other) {
    // Every collider inside the trigger asks every physics step: the cheap tests first.
    if (countHealth <= 0 || !readyToThrow || !other.gameObject().CompareTag(kZombieTag)) return;
    engine::Transform* target = prey();
    if (!target) return;
    const Vector3 landing = target->position();
    const float d = Vector3::Distance(transform().position(), landing);
    if (d <= kMinThrowDistance || d >= throwDistance) return;
    ZombieHuman* zombie = other.gameObject().GetComponentInParent<ZombieHuman>();
    if (!zombie || zombie == this || zombie->size == ZombieSize::Big) return;
    if (Blocked(zombie->transform().position(), landing, maskThrowZombie)) return;

    StartCoroutine(Throw(engine::Ref<ZombieHuman>(zombie), landing));
    readyToThrow = false;
    Invoke(kReadyToThrow, &ClownZombie::ReadyToThrow, throwDelay);
}

engine::Routine ClownZombie::Throw(engine::Ref<ZombieHuman> thrown, Vector3 landing) {
    // Called for its side effect: it fills zombieTrail, which the loop below reads. The result can
    // be dropped because the loop tests the reference again each frame.
    Trail();
    const Vector3 start = thrown->transform().position();
    const float duration = Vector3::Distance(start, landing) / kThrowSpeed;
    // A switch-off still pending from the previous throw would hide the trail in the middle of
    // this flight.
    CancelInvoke(kDisableZombieTrail);
    float t = duration > 0 ? 0.0f : kFlightEnd;  // a zombie already on the spot has no flight
    while (t < kFlightEnd && thrown) {
        // Progress 1 is the planned landing: over 8 units the duration is 0.8 s, so the limit of
        // 1.5 is reached after about 1.2 s.
        t += engine::Time::deltaTime() / duration;
        engine::Transform& body = thrown->transform();
        // Height counts only from progress 1 on; otherwise a zombie starting level with the
        // landing point would end its flight at once.
        if (t >= 1.0f && body.position().y <= landing.y + kTouchDown) break;
        // The sine adds nothing at the start, the full 5 units at t = 0.5 and nothing again at t =
        // 1. Past 1 it turns negative, about -3.5 units at 1.25, which brings the body down.
        const Vector3 at =
            FlightPoint(start, landing, t) + Vector3::up() * (std::sin(engine::Mathf::PI * t) * kThrowHeight);
        body.SetPosition(at);
        if (engine::TrailRenderer* trail = zombieTrail.get()) {
            trail->transform().SetPosition(at);
            trail->SetEnabled(true);
        }
        co_await engine::NextFrame{};
    }
    // The thrown zombie may be destroyed in flight; then no landing effect plays, but the trail is
    // still switched off.
    if (ZombieHuman* zombie = thrown.get()) {
        if (engine::ParticleSystem* fx = LandingFx()) {
            Vector3 at = zombie->transform().position();
            at.y = fx->transform().position().y;
            fx->transform().SetPosition(at);
            fx->Play();
        }
    }
    Invoke(kDisableZombieTrail, &ClownZombie::DisableZombieTrail, kTrailOffDelay);
}

engine::TrailRenderer* ClownZombie::Trail() {
    if (engine::TrailRenderer* trail = zombieTrail.get()) return trail;
    GameManager* game = GameManager::instance;
    engine::GameObject* source = game ? game->zombieTrailTemplate.get() : nullptr;
    if (!source) return nullptr;
    engine::GameObject& made = engine::Instantiate(
        *source, transform().position(), source->transform().rotation(), TransformParentManager::Fx());
    zombieTrail = made.GetComponentInChildren<engine::TrailRenderer>(true);
    return zombieTrail.get();
}

engine::ParticleSystem* ClownZombie::LandingFx() {
    if (engine::ParticleSystem* fx = flyEndFx.get()) return fx;
    GameManager* game = GameManager::instance;
    engine::GameObject* source = game ? game->landingFxTemplate.get() : nullptr;
    if (!source) return nullptr;
    engine::GameObject& made =
        engine::Instantiate(*source, source->transform().position(), source->transform().rotation(),
                            TransformParentManager::Fx());
    flyEndFx = made.GetComponentInChildren<engine::ParticleSystem>(true);
    return flyEndFx.get();
}

void ClownZombie::DisableZombieTrail() {
    if (engine::TrailRenderer* trail = zombieTrail.get()) trail->SetEnabled(false);
}

void ClownZombie::OnDestroy() {
    ZombieHuman::OnDestroy();
    // Trail and LandingFx parent their copies under Fx(), not under the clown, so they have to be
    // destroyed explicitly.
    if (engine::TrailRenderer* trail = zombieTrail.get())
        engine::Destroy(trail->gameObject(), kLeftoversLifetime);
    if (engine::ParticleSystem* fx = flyEndFx.get()) engine::Destroy(fx->gameObject(), kLeftoversLifetime);
}
