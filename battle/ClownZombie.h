// ClownZombie: a zombie that throws other zombies at its prey. While another zombie (tag "Zombie",
// never a big one) stays inside the clown's trigger volume and the prey is between 3 and
// throwDistance units from the clown, with no obstacle of maskThrowZombie on the ground line from
// that zombie to the prey, the zombie flies a lob of height 5 at 10 units per second to where the
// prey stood, trailing the clown's trail; a landing effect plays where it comes down. It re-arms
// throwDelay after the throw starts.
//
// The trail and the landing effect are made from the game mode controller's templates on first use
// and reused; they outlive the clown by a second.
#pragma once

#include <string_view>

#include "battle/ZombieHuman.h"
#include "engine/LayerMask.h"

namespace engine {
class TrailRenderer;
}

class ClownZombie : public ZombieHuman {
public:
    // Names of the calls scheduled by name.
    static constexpr std::string_view kReadyToThrow = "ReadyToThrow";
    static constexpr std::string_view kDisableZombieTrail = "DisableZombieTrail";
    static constexpr float kMinThrowDistance = 3.0f;   // the prey must be farther than this
    static constexpr float kThrowSpeed = 10.0f;        // units per second along the ground
    static constexpr float kThrowHeight = 5.0f;        // peak of the lob
    static constexpr float kFlightEnd = 1.5f;          // progress at which a flight ends at the latest
    static constexpr float kTouchDown = 0.1f;          // height above the landing point that ends it
    static constexpr float kTrailOffDelay = 0.5f;      // seconds after a landing
    static constexpr float kLeftoversLifetime = 1.0f;  // trail and landing effect after the clown

    bool readyToThrow = true;  // a throw may start
    float throwDelay = 1.0f;   // seconds from a throw's start to the next
    float throwDistance = 10.0f;
    engine::LayerMask maskThrowZombie;  // what blocks a throw
    engine::Ref<engine::TrailRenderer> zombieTrail;
    engine::Ref<engine::ParticleSystem> flyEndFx;

    // Every physics step for each collider inside the clown's trigger volume.
    void OnTriggerStay(engine::Collider& other) override;
    // The trail and the landing effect go a second later.
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // Scheduled by name: a throw may start again; the trail is switched off after a landing.
    void ReadyToThrow() { readyToThrow = true; }
    void DisableZombieTrail();

private:
    engine::Routine Throw(engine::Ref<ZombieHuman> thrown, engine::Vector3 landing);
    engine::TrailRenderer* Trail();
    engine::ParticleSystem* LandingFx();
};
