// ZombieHuman: an ordinary zombie. It hunts the nearest live survivor with its navigation agent,
// swings at it in two phases (the swing starts within reach scale/2 + 3, the blow lands only within
// scale/2 + 2, 0.45 s later), roars now and then, and on death reports to the game mode controller,
// leaves its model to play the death animation and a blood stain on the floor.
//
// Lifecycle:
//   Awake        joins the shooters' census (SightSearch.h) until its OnDestroy.
//   Start        joins the live zombie list; an active zombie starts roaring, an inactive one stands
//                with its agent stopped and its animator off until ActivateMe.
//   FixedUpdate  prey search every refindTargetTime, speed, swing, destination; a zombie left off
//                the navigation mesh (a leap or a throw gone wrong) is put back onto it.
//   TakeDamage   the killing hit reports DecreaseZombie once and destroys the zombie at once.
// Its health, damage, power and kind are written onto the templates by the zombie table at start-up;
// everything else comes from the template.
#pragma once

#include <string_view>
#include <vector>

#include "battle/BaseHuman.h"
#include "battle/PlayArea.h"
#include "battle/ZombieSize.h"
#include "data/SaveData.h"
#include "data/ZombieTemplateStats.h"
#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class NavMeshAgent;
}
class CameraTarget;

class ZombieHuman : public BaseHuman, public ZombieTemplateStats {
public:
    // Names of the calls scheduled by name and of the roar routine.
    static constexpr std::string_view kTryDamageSurvivor = "TryDamageSurvivor";
    static constexpr std::string_view kReadyToDamage = "ReadyToDamage";
    static constexpr std::string_view kRoar = "Roar";
    // Animator parameters.
    static constexpr std::string_view kAttackTrigger = "Attack";
    static constexpr std::string_view kRunBool = "Run";
    static constexpr std::string_view kDeathTriggerPrefix = "Death_";  // + 1, 2 or 3

    // Beyond this distance to its prey the zombie runs kChaseSpeedFactor times as fast; within it
    // (and within it of the squad centre, in the arena) it roars and wakes.
    static constexpr float kFarDistance = 20.0f;
    static constexpr float kChaseSpeedFactor = 5.0f;
    static constexpr float kSwingReach = 3.0f;  // + half the zombie's x scale: a swing starts
    static constexpr float kBlowReach = 2.0f;   // + half the zombie's x scale: the blow lands
    static constexpr float kBlowDelay = 0.45f;  // seconds from the swing to the blow
    static constexpr float kIdleSpeedDivisor = 1.5f;
    static constexpr float kDeathSoundVolume = 0.25f;
    static constexpr float kBloodStainLifetime = 3.7f;

    // --- state ---
    bool isActive = true;    // an inactive zombie stands still with its animation off until ActivateMe
    bool canDamage = true;   // a new swing may start
    float lastFindTime = 0;  // game time of the last prey search
    float defaultSpeed = 0;  // the agent's template speed (divided by 1.5 in Idle)

    // --- settings ---
    float damageDelay = 0.5f;       // rest after a landed blow, seconds
    float refindTargetTime = 1.5f;  // seconds between prey searches
    ZombieSize size = ZombieSize::Middle;
    engine::AudioClip attackSound;  // played when a blow lands
    std::vector<engine::AudioClip> roarSounds;

    // --- written by the zombie table ---
    ZombieType zombieType = ZombieType::NORMAL;
    int damage = 0;   // damage of one blow
    float power = 0;  // match points on death, cost in wave power, idle coins

    // --- looked up in Start ---
    engine::Ref<engine::NavMeshAgent> navAgent;
    engine::Ref<CameraTarget> cameraTarget;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;
    // Data start-up, on the templates: the zombie table's row of its kind.
    void SetTableStats(ZombieType type, float health, int blowDamage, float tablePower) override;

    // The killing hit reports the death (once), plays the death, leaves the blood and, in Idle,
    // pays the idle coins.
    float TakeDamage(float damage) override;

    // Wakes an inactive zombie for good; no effect on an active one.
    void ActivateMe();
    // Scheduled by name: the second half of a swing, and the re-arm after a landed blow.
    void TryDamageSurvivor();
    void ReadyToDamage() { canDamage = true; }

    // The current prey (targetMove), or nullptr when it is gone.
    engine::Transform* prey() const;

protected:
    // Reach grows with the zombie's own x scale.
    float Reach(float base) const;
    // Ground point of a lob from start to end at progress t: along the line up to t = 1, then on
    // beyond the end by the same direction (the overshoot of a landing).
    static engine::Vector3 FlightPoint(engine::Vector3 start, engine::Vector3 end, float t);
    // A ray along the ground from `from` towards `to`, as long as their distance, meets `mask`.
    static bool Blocked(engine::Vector3 from, engine::Vector3 to, int mask);

private:
    // Puts a zombie that has been off the mesh past a flight's grace back onto it; the zombie's
    // position after that.
    engine::Vector3 KeepInPlayArea();
    PlayArea playArea_;
    // The nearest live survivor to `here` becomes the prey (the current one keeps ties); the prey.
    engine::Transform* FindPrey(engine::Vector3 here);
    void Chase(engine::Vector3 here, engine::Vector3 preyAt);
    void Die();
    void LeaveBloodStain();
    void PayIdleCoins();
    engine::Routine Roar();
};
