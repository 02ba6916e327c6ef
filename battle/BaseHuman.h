// BaseHuman: the common base of every fighter (zombies and survivors). It owns the health with its
// optional health bar, takes damage, and turns the visual body towards what the fighter should face.
//
// Lifecycle: Awake remembers the full health and the rigid body and hides the bar; Update turns the
// body every frame. Subclasses that replace Update call TurnBody themselves.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class AnimatorController;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

class BaseHuman : public engine::Component {
public:
    // Names of the calls scheduled by name.
    static constexpr std::string_view kHideHpbar = "HideHpbar";
    // Seconds the health bar stays up after the last hit.
    static constexpr float kHealthBarShowTime = 2.0f;
    // The body counts as facing its target below this yaw difference, in degrees.
    static constexpr float kLookAtTolerance = 2.0f;

    // --- physics ---
    engine::Ref<engine::Rigidbody> rigid;  // of the same object, fetched in Awake

    // --- facing and moving ---
    engine::Ref<engine::Transform> targetMove;      // a zombie's prey, a survivor's squad move point
    engine::Ref<engine::Transform> targetRotation;  // what the body turns to
    engine::Ref<engine::Transform> body;            // the visual body (a child) that is turned
    bool isLookAtTarget = false;                    // the body faced targetRotation after the last turn

    // --- model and effects ---
    engine::Ref<engine::Animator> animator;  // the model's state machine
    engine::Ref<engine::ParticleSystem> takeDamageFx;
    std::vector<engine::AudioClip> deathSounds;  // one is played on death

    // --- health ---
    engine::Ref<engine::Transform> healthBar;  // optional; local x scale shows the health fraction
    float countHealth = 100;                   // current health
    float maxCountHealth = 100;                // copied from countHealth in Awake

    void Awake() override;
    // Every frame: TurnBody.
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // Subtracts `damage` (negative heals; no clamping either way) and returns the health left; the
    // dead (health 0 or below) take nothing. Shows the bar for 2 s and plays the hit effect.
    virtual float TakeDamage(float damage);

    // Scheduled by name after a hit: hides the health bar.
    void HideHpbar();

    // Turns the body half of the remaining way towards targetRotation (yaw only) and sets
    // isLookAtTarget. A fighter standing still with targetRotation on its move point faces away
    // from it, so a resting squad faces outwards.
    void TurnBody();

protected:
    // Sets a bool of the animator, if there is one, when it differs: walking fighters set theirs
    // every physics tick, and a set costs a record of it. Only the fighter itself writes its walking
    // bool, so the value it last set stands for the animator's until the animator or its controller
    // (which starts every parameter afresh) is another one: a tick that sets the same again asks the
    // animator nothing.
    void SetAnimatorBool(std::string_view name, bool value);

private:
    // The bool SetAnimatorBool last set or read, on which animator and controller.
    struct ShownBool {
        std::string_view name;
        engine::ObjectId animator = 0;
        const engine::AnimatorController* controller = nullptr;
        bool value = false;
    };
    ShownBool shown_;
};
