/*
 * Runs a zombie from set-up to death. Each physics tick puts it back on the mesh if needed, keeps
 * or picks a prey and steers the agent towards it. Chase starts a swing by clearing canDamage and
 * scheduling TryDamageSurvivor, which either lands the blow and schedules ReadyToDamage, or
 * re-arms at once. Roar runs beside this as a coroutine and reads the same prey. Health at or
 * below zero is the shared mark of death, on which FixedUpdate, TryDamageSurvivor and TakeDamage
 * return early.
 */
#include "battle/ZombieHuman.h"

#include <limits>
#include <string>

#include "battle/CameraTarget.h"
#include "battle/SightSearch.h"
#include "battle/SurvivorHuman.h"
#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Animator.h"
#include "engine/NavMeshAgent.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(ZombieHuman);

using engine::Vector3;

namespace {

// Without a controller no mode matches, so the behaviour tied to a mode stays off.
bool InMode(GameModes mode) {
    return GameManager::instance && GameManager::instance->currentGameMode == mode;
}

// An effect template of the game mode controller, or nullptr without a controller or template.
engine::GameObject* ControllerTemplate(engine::Ref<engine::GameObject> GameManager::*which) {
    return GameManager::instance ? (GameManager::instance->*which).get() : nullptr;
}

}  // namespace

void ZombieHuman::SetTableStats(ZombieType type, float health, int blowDamage, float tablePower) {
    zombieType = type;
    countHealth = health;
    damage = blowDamage;
    power = tablePower;
}

// lastFindTime and defaultSpeed are left out because FindPrey and Start set them during play.
void ZombieHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("isActive", isActive);
    v.Field("damageDelay", damageDelay);
    v.Field("size", size);
    v.Field("canDamage", canDamage);
    v.Field("refindTargetTime", refindTargetTime);
    v.Field("zombieType", zombieType);
    v.Field("damage", damage);
    v.Field("power", power);
    v.Field("attackSound", attackSound);
    v.Field("roarSounds", roarSounds);
}

// --- set-up ---------------------------------------------------------------------------------------

void ZombieHuman::Awake() {
    BaseHuman::Awake();
    if (ZombieCensus* census = ZombieCensus::Get()) census->Join(*this);
}

void ZombieHuman::OnDestroy() {
    if (ZombieCensus* census = ZombieCensus::Get()) census->Leave(*this);
}

void ZombieHuman::Start() {
    cameraTarget = engine::FindObjectOfType<CameraTarget>();
    navAgent = GetComponent<engine::NavMeshAgent>();

    // An effect already set is kept; otherwise one is made under the animated model, so that it
    // moves with the model, or under the zombie itself when there is no animator.
    if (!takeDamageFx) {
        if (engine::GameObject* hitFx = ControllerTemplate(&GameManager::zombieHitFxTemplate)) {
            engine::Animator* model = animator.get();
            engine::Transform& parent = model ? model->transform() : transform();
            takeDamageFx =
                engine::Instantiate(*hitFx, &parent).GetComponentInChildren<engine::ParticleSystem>();
        }
    }
    if (zombieType == ZombieType::FLAG || zombieType == ZombieType::CLOWN) {
        if (engine::GameObject* glow = ControllerTemplate(&GameManager::rareGlowTemplate))
            engine::Instantiate(*glow, &transform());
    }

    engine::NavMeshAgent* agent = navAgent.get();
    // Read once here, because Chase later overwrites agent->speed and needs the unscaled value to
    // compute from. A template speed of 3 becomes 2 in Idle.
    defaultSpeed = agent ? agent->speed : 0.0f;
    if (InMode(GameModes::Idle)) defaultSpeed /= kIdleSpeedDivisor;

    if (GameManager::instance) GameManager::instance->zombies.emplace_back(this);

    if (isActive) {
        // ActivateMe may already have started the routine before Start ran; stopping it first
        // keeps a single roar loop.
        StopCoroutine(kRoar);
        StartCoroutine(kRoar, Roar());
    } else {
        if (agent) agent->isStopped = true;
        if (engine::Animator* model = animator.get()) model->SetEnabled(false);
    }
}

void ZombieHuman::ActivateMe() {
    // In the arena FixedUpdate calls this on every tick near the squad centre. Without this return
    // the roar routine would restart each time and never finish its wait.
    if (isActive) return;
    isActive = true;
    if (engine::NavMeshAgent* agent = navAgent.get()) agent->isStopped = false;
    if (engine::Animator* model = animator.get()) model->SetEnabled(true);
    StopCoroutine(kRoar);
    StartCoroutine(kRoar, Roar());
}

// --- hunting --------------------------------------------------------------------------------------

void ZombieHuman::FixedUpdate() {
    if (countHealth <= 0) return;  // killed this frame: gone at its end
    const Vector3 here = KeepInPlayArea();
    // This must come before the isActive test below, or a sleeping arena zombie could never wake.
    if (InMode(GameModes::Arena)) {
        const CameraTarget* centre = cameraTarget.get();
        if (centre && centre->isActiveAndEnabled() &&
            Vector3::Distance(here, centre->transform().position()) < kFarDistance)
            ActivateMe();
    }
    if (!isActive) return;

    engine::Transform* target = prey();
    // A lost prey is replaced on the same tick; a live one is only compared with the others once
    // refindTargetTime has passed.
    if (!target || engine::Time::time() - lastFindTime > refindTargetTime) target = FindPrey(here);
    if (target) {
        Chase(here, target->position());
    } else if (engine::NavMeshAgent* agent = navAgent.get()) {
        agent->isStopped = true;
    }
    SetAnimatorBool(kRunBool, target != nullptr);
}

Vector3 ZombieHuman::KeepInPlayArea() {
    const Vector3 here = transform().position();
    const std::optional<Vector3> back =
        playArea_.Check(here, engine::Time::time(), std::nullopt, PlayArea::kOffMeshGrace);
    if (!back) return here;
    // Agent and transform are both moved so that they agree on the position; a zombie without an
    // agent is still put back.
    if (engine::NavMeshAgent* agent = navAgent.get()) agent->Warp(*back);
    transform().SetPosition(*back);
    return transform().position();
}

engine::Transform* ZombieHuman::prey() const {
    return targetMove.get();
}

float ZombieHuman::Reach(float base) const {
    // With an x scale of 2 a swing starts below 1 + 3 = 4 and the blow lands below 1 + 2 = 3.
    return 0.5f * transform().localScale().x + base;
}

Vector3 ZombieHuman::FlightPoint(Vector3 start, Vector3 end, float t) {
    if (t < 1.0f) return Vector3::Lerp(start, end, t);
    // At t = 1 this yields the end point, so the two parts join without a jump. From 0 to 8, t =
    // 1.25 gives 10, a quarter of the line further on.
    return Vector3::Lerp(end, end + (end - start), t - 1.0f);
}

bool ZombieHuman::Blocked(Vector3 from, Vector3 to, int mask) {
    Vector3 along = to - from;
    along.y = 0;
    // Points directly above one another leave no level direction to cast along and count as
    // unblocked.
    if (along.sqrMagnitude() == 0.0f) return false;
    // Trigger volumes are no obstacles.
    return engine::Physics::Raycast(from, along, Vector3::Distance(from, to), mask,
                                    engine::QueryTriggerInteraction::Ignore);
}

engine::Transform* ZombieHuman::FindPrey(Vector3 here) {
    // The search starts from the current prey, so that one stays when there is no controller or no
    // survivor is nearer. With the prey at 6, a survivor also at 6 changes nothing and one at 5
    // takes over.
    engine::Transform* best = prey();
    float bestDistance = best ? Vector3::Distance(best->position(), here) : std::numeric_limits<float>::max();
    if (GameManager* game = GameManager::instance) {
        for (const engine::Ref<SurvivorHuman>& ref : game->survivors) {
            SurvivorHuman* survivor = ref.get();
            if (!survivor) continue;
            const float d = Vector3::Distance(survivor->transform().position(), here);
            // Ties keep the prey already chosen.
            if (!best || d < bestDistance) {
                best = &survivor->transform();
                bestDistance = d;
            }
        }
    }
    targetMove = best;
    lastFindTime = engine::Time::time();
    return best;
}

void ZombieHuman::Chase(Vector3 here, Vector3 preyAt) {
    engine::NavMeshAgent* agent = navAgent.get();
    if (agent) agent->isStopped = false;
    const float d = Vector3::Distance(here, preyAt);
    // Recomputed each tick, so the sprint ends as soon as the gap closes: a default speed of 2
    // gives 10 at distance 21 and 2 at distance 20.
    if (agent) agent->speed = d > kFarDistance ? defaultSpeed * kChaseSpeedFactor : defaultSpeed;
    if (canDamage && d < Reach(kSwingReach)) {
        if (engine::Animator* model = animator.get()) model->SetTrigger(kAttackTrigger);
        // Closed until the blow is settled, otherwise the next tick would start another swing.
        // With the default damageDelay, landed swings start at least 0.45 + 0.5 = 0.95 s apart.
        canDamage = false;
        Invoke(kTryDamageSurvivor, &ZombieHuman::TryDamageSurvivor, kBlowDelay);
    }
    // Set during a swing too, so the zombie keeps closing in while the blow is pending.
    if (agent) agent->SetDestination(preyAt);
}

void ZombieHuman::TryDamageSurvivor() {
    if (countHealth <= 0) return;  // the swing of a zombie killed meanwhile lands nothing
    engine::Transform* target = prey();
    // Distance and prey are read afresh, as both may have changed during the delay. At scale 1 a
    // swing starts below 3.5 but lands only below 2.5, so a survivor who stays at 3 is not hit.
    if (target && Vector3::Distance(transform().position(), target->position()) < Reach(kBlowReach)) {
        if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(attackSound);
        if (BaseHuman* victim = target->gameObject().GetComponent<BaseHuman>())
            victim->TakeDamage(static_cast<float>(damage));
        Invoke(kReadyToDamage, &ZombieHuman::ReadyToDamage, damageDelay);
    } else {
        canDamage = true;  // a missed swing re-arms at once
    }
}

engine::Routine ZombieHuman::Roar() {
    while (true) {
        // The upper bound is exclusive, so each wait is a whole number of seconds from 2 to 6.
        co_await engine::WaitForSeconds{static_cast<double>(engine::Random::Range(2, 7))};
        const SoundManager* sound = SoundManager::Instance;
        const engine::Transform* target = prey();
        const Vector3 here = transform().position();
        // A zombie without prey may roar as well. The coin flip comes last and is drawn only when
        // the other conditions hold.
        if (!roarSounds.empty() && sound && !sound->soundIsMuted &&
            (!target || Vector3::Distance(target->position(), here) < kFarDistance) &&
            engine::Random::value() < 0.5f) {
            const auto pick = engine::Random::Range(0, static_cast<int>(roarSounds.size()));
            engine::Audio::PlayClipAtPoint(roarSounds[static_cast<std::size_t>(pick)], here,
                                           sound->soundVolume);
        }
    }
}

// --- death ----------------------------------------------------------------------------------------

float ZombieHuman::TakeDamage(float amount) {
    // Hits after the killing one stop here, so Die runs once and neither the report nor the idle
    // coins are repeated.
    if (countHealth <= 0) return countHealth;
    BaseHuman::TakeDamage(amount);
    if (countHealth <= 0) Die();
    return countHealth;
}

void ZombieHuman::Die() {
    engine::IfInstance(GameManager::instance, &GameManager::DecreaseZombie, *this);

    if (engine::Animator* model = animator.get()) {
        model->SetTrigger(std::string(kDeathTriggerPrefix) + std::to_string(engine::Random::Range(1, 4)));
    }
    if (!deathSounds.empty()) {
        const auto pick = engine::Random::Range(0, static_cast<int>(deathSounds.size()));
        if (SoundManager* sound = SoundManager::Instance)
            sound->PlaySound(deathSounds[static_cast<std::size_t>(pick)], kDeathSoundVolume);
    }
    // The model plays its death animation on its own for a while; the zombie itself goes at once.
    if (engine::Animator* model = animator.get(); model && &model->gameObject() != &gameObject()) {
        // Detached before the zombie is destroyed, since a child would be destroyed along with it.
        // A model on the zombie's own object cannot be separated and is skipped.
        model->transform().SetParent(nullptr);
        engine::Destroy(model->gameObject(), engine::Random::Range(2.0f, 3.0f));
    }
    engine::Destroy(gameObject());
    // Destruction takes effect at the end of the frame, so the position and power can still be
    // read here.
    LeaveBloodStain();
    if (InMode(GameModes::Idle)) PayIdleCoins();
}

void ZombieHuman::LeaveBloodStain() {
    engine::GameObject* blood = ControllerTemplate(&GameManager::zombieBloodTemplate);
    if (!blood) return;
    Vector3 at = transform().position();
    // The height comes from the template, so the stain lies at floor level even when the zombie
    // dies in the air.
    at.y = blood->transform().position().y;
    engine::GameObject& stain =
        engine::Instantiate(*blood, at, blood->transform().rotation(), TransformParentManager::Fx());
    engine::Destroy(stain, kBloodStainLifetime);
}

void ZombieHuman::PayIdleCoins() {
    DataLoader* loader = DataLoader::Instance();
    if (!loader) return;
    const float bonus = ArenaCoinBonus();
    // Power 10 with a multiplier of 2 and a bonus of 1.5 pays 30 times IdleGoldConst.
    const float coins =
        power * StaticConstants::IdleGoldConst * static_cast<float>(loader->moneyMultiplier) * bonus;
    loader->RefreshMoney(coins, false);
}
