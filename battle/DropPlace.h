// DropPlace: one target marker of an air strike. Half a second after it first ticks it looks for
// a spot clear of obstacles, stepping a unit at random while something tagged "Obstacle" is inside
// it, for tryTime seconds at most (then it goes without a capsule). Once clear it shows its sign and
// calls down a capsule from bombStartHeight. The capsule hitting it sets off the blast: the blast
// grows by a unit per physics tick for bangSize ticks and hurts every zombie it reaches once, by
// its maximum health / distance x 4 (whole points), so everything within 4 units dies; the marker
// goes a second later.
#pragma once

#include <string_view>
#include <unordered_set>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Collider;
class GameObject;
class ParticleSystem;
class SphereCollider;
}  // namespace engine
class ZombieHuman;

class DropPlace : public engine::Component {
public:
    // Names of the call and routines scheduled by name, tags and layers.
    static constexpr std::string_view kReadyToCheck = "ReadyToCheck";
    static constexpr std::string_view kCheckPlace = "CheckPlace";
    static constexpr std::string_view kBang = "Bang";
    static constexpr const char* kObstacleTag = "Obstacle";
    static constexpr const char* kCapsuleTag = "Cage";
    static constexpr const char* kBlastLayer = "DropPlace";
    static constexpr float kCheckDelay = 0.5f;    // seconds from the first tick to the spot check
    static constexpr float kCapsulePush = 5000;   // downward force on the released capsule
    static constexpr float kLinger = 1.0f;        // seconds the marker stays after the blast
    static constexpr float kDamagePerHealth = 4;  // blast damage: max health / distance x this
    // Nearer than this counts as this near: a zombie at the very centre takes a finite blow.
    static constexpr float kNearest = 0.01f;

    int countEntries = 0;  // obstacles inside the marker now
    engine::Ref<engine::GameObject> capsuleTemplate;
    int bangSize = 5;
    int bombStartHeight = 50;
    engine::AudioClip explosionSound;
    engine::Ref<engine::GameObject> spriteObject;  // the target sign, shown once armed
    engine::Ref<engine::SphereCollider> sphereCollider;
    engine::Ref<engine::ParticleSystem> bangFx;
    float tryTime = 5;

    // The whole points of blast damage a zombie of `maxHealth` takes at `distance` (never negative,
    // never beyond what an int holds).
    static int BlastDamage(float maxHealth, float distance);

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void ReadyToCheck();
    // A zombie the blast reached: hurt once, by distance.
    void HitZombie(ZombieHuman& zombie);

private:
    engine::Routine CheckPlace();
    engine::Routine Bang();
    bool armed_ = false;  // the capsule is on its way
    bool blown_ = false;
    std::unordered_set<engine::ObjectId> hit_;  // zombies the blast already hurt
};
