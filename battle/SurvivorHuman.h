// SurvivorHuman: a survivor of the squad. It walks towards the squad's move point with a little
// hysteresis, takes damage and healing by the rules of the current mode, flashes when hurt, can be
// buffed (a faster cadence for a while), glows when freed from its cage, and on death reports to the
// game mode controller and leaves its model to play the death for two seconds.
//
// Lifecycle:
//   Start        set-up: effects made from the controller's templates when the template has none,
//                the move point, joining the live survivor list, the hero's damage at its level.
//   FixedUpdate  walking: velocity towards the move point while the survivor or the point moves;
//                a survivor shoved out of the playable area (PlayArea) is put back at once.
//   Update       (BaseHuman) the body turns; shooters replace it with their shooter tick.
//   TakeDamage   ignored in Idle, on the arena car's final leg and, in the tutorial, at or below half
//                health; the killing hit destroys the survivor at once and reports DecreaseSurvivor.
// Names scheduled by name and the animator parameters are the constants below.
#pragma once

#include <string_view>
#include <vector>

#include "battle/BaseHuman.h"
#include "battle/PlayArea.h"
#include "data/HeroUnit.h"
#include "data/SaveData.h"
#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Material;
class SkinnedMeshRenderer;
class TrailRenderer;
}  // namespace engine

class Test;

class SurvivorHuman : public BaseHuman, public HeroUnit {
public:
    // --- names scheduled by name ---
    static constexpr std::string_view kEndBaf = "EndBaf";
    static constexpr std::string_view kEndWakeUpFx = "EndWakeUpFx";
    static constexpr std::string_view kStopHealAnim = "StopHealAnim";
    static constexpr std::string_view kRotateForward = "RotateForward";
    // --- animator parameters ---
    static constexpr std::string_view kRestBool = "Rest";
    static constexpr std::string_view kRunBool = "Run";
    static constexpr std::string_view kShootBool = "Shoot";
    static constexpr std::string_view kThrowTrigger = "Throw";
    static constexpr std::string_view kDeathTrigger = "Death";

    // --- rules ---
    static constexpr float kTutorialDamageFactor = 2.5f;  // hero damage during the tutorial
    static constexpr float kBuffTime = 4.0f;              // seconds a buff lasts
    static constexpr float kBarAfterBuff = 2.0f;          // the health bar hides this long after a buff
    static constexpr float kWakeUpGlowTime = 0.8f;
    static constexpr float kHealGlowTime = 1.0f;   // the healing glow stops this long after the last heal
    static constexpr float kModelLinger = 2.0f;    // seconds the dead survivor's model stays
    static constexpr float kStillDistance = 0.1f;  // less movement per physics tick counts as standing
    static constexpr int kStillTicks = 3;          // hysteresis of walking and of the move point
    static constexpr float kDetourFrom =
        2.0f;  // a held-up survivor this far from its point looks for a way round
    static constexpr float kCornerReached = 0.3f;  // a corner of the way round this near is passed
    static constexpr float kFlashPeak = 0.5f;      // overlay alpha at the top of the damage flash
    static constexpr float kFlashSpeed = 2.0f;     // overlay alpha per second, up and down

    // Class-wide speed factors: the canisters carried in the arena and the speed booster; reset to 1
    // by every reset of the world.
    static inline float moveForceArenaMultiplier = 1.0f;
    static inline float moveForceAbilityMultiplier = 1.0f;

    // --- hero and cadence ---
    HeroType heroType = HeroType::AUTOMATIC;
    float baseShootDelay = 0.3f;  // shootDelay as set up; restored when a buff ends
    float shootDelay = 0.3f;      // seconds between shots; divided by the multiplier while buffed
    bool isBaffed = false;        // buffed now; healers hold it for good
    float heroDamage = 0;         // damage of one shot: the hero's at its level, × 2.5 in the tutorial

    // --- effects and looks ---
    engine::Ref<engine::ParticleSystem> healingFx;  // healing and wake-up glow
    engine::Ref<engine::ParticleSystem> takeBafFx;  // buff glow
    std::vector<engine::AudioClip> shotSounds;      // one is played per shot
    // Its second material is the damage-flash overlay, of which only the alpha changes.
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    engine::Ref<engine::TrailRenderer> overspeedTrail;  // configured on the template only
    engine::RoutineHandle takeDamage;                   // the running damage flash, if any
    bool shootExists = false;                           // the animator has a "Shoot" parameter

    // --- walking ---
    bool isMoving = false;  // walking, with hysteresis
    float moveForce = 5;    // walking speed factor
    engine::Vector3 previousPosition;
    int framesStay = 0;  // still ticks of the survivor, up to kStillTicks
    engine::Vector3 previousTargetPos;
    int framesTargetStay = 0;  // still ticks of the move point, up to kStillTicks

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;        // the survivor set-up (see above)
    void FixedUpdate() override;  // walking

    // Negative damage heals (never clamped). See the header comment for when it is ignored.
    float TakeDamage(float damage) override;

    // --- hero upgrades (the economy) ---
    HeroType UnitHeroType() const override { return heroType; }
    engine::Transform& UnitTransform() const override { return transform(); }
    void SetHeroDamage(float damage) override { heroDamage = damage; }
    // An upgrade of its own hero, unless that is the cook or the medic (their subclasses take those).
    bool TakesUpgradeOf(HeroType upgraded) const override {
        return upgraded != HeroType::COOK && upgraded != HeroType::MEDIC && upgraded == heroType;
    }
    void TakeUpgrade(HeroType /*upgraded*/, float value) override { heroDamage = value; }

    // A buff: the cadence is divided by `multiplier` for kBuffTime seconds. A buffed survivor is not
    // buffed again, so divisions never stack.
    void TakeBaf(float multiplier);
    void EndBaf();
    // The glow of a survivor freed from its cage, stopped by EndWakeUpFx after kWakeUpGlowTime.
    void PlayWakeUpFx();
    void EndWakeUpFx();
    bool ReadyToHeal() const { return countHealth < maxCountHealth; }
    // Turns back to the move point and clears "Shoot".
    void RotateForward();
    void StopHealAnim();

protected:
    // Where a survivor held up at `from` walks to reach `to`: the next corner of the walkable way.
    static engine::Vector3 WayRound(engine::Vector3 from, engine::Vector3 to);

    // False in the cases where damage and healing are ignored.
    bool CanBeHurt() const;
    // The model: the animator's object, else the body, else the survivor itself.
    engine::Transform& Model();
    // The other live survivors of the controller's list.
    std::vector<SurvivorHuman*> OtherSurvivors() const;
    void PlayRandomShotSound();

private:
    // Puts the survivor back where the squad can reach it if it was shoved out of the playable area.
    void KeepInPlayArea();
    PlayArea playArea_;
    void MakeMissingEffects();
    engine::ParticleSystem* EnsureHealingFx();
    void Walk();
    // The move point's Test (the squad's lead), if it has one.
    const Test* Lead(const engine::Transform& point);
    engine::Ref<Test> lead_;
    void Die();
    engine::Material* Overlay();
    bool FlashRunning() const;
    engine::Routine DamageFlash();
};
