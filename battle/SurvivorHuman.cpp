#include "battle/SurvivorHuman.h"

#include <algorithm>
#include <cmath>

#include "battle/StartPoint.h"
#include "battle/Test.h"
#include "data/DataLoader.h"
#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/NavMesh.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/TrailRenderer.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(SurvivorHuman);

using engine::Vector3;

namespace {

// An effect made from one of the controller's templates under `parent`, or nullptr.
engine::ParticleSystem* MakeEffect(engine::Ref<engine::GameObject> GameManager::*which,
                                   engine::Transform& parent) {
    const GameManager* game = GameManager::instance;
    const engine::GameObject* original = game ? (game->*which).get() : nullptr;
    if (!original) return nullptr;
    return engine::Instantiate(*original, &parent).GetComponentInChildren<engine::ParticleSystem>(true);
}

void Play(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.get()) p->Play();
}

void Stop(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.get()) p->Stop();
}

}  // namespace

void SurvivorHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("heroType", heroType);
    v.Field("shootDelay", shootDelay);
    v.Field("isBaffed", isBaffed);
    v.Field("healingFx", healingFx);
    v.Field("takeBafFx", takeBafFx);
    v.Field("heroDamage", heroDamage);
    v.Field("shotSounds", shotSounds);
    v.Field("skinnedMeshRenderer", skinnedMeshRenderer);
    v.Field("overspeedTrail", overspeedTrail);
    v.Field("moveForce", moveForce);
}

// ---- set-up -------------------------------------------------------------------------------------

void SurvivorHuman::Start() {
    engine::Animator* model = animator.get();
    if (model) model->SetBool(kRestBool, false);
    MakeMissingEffects();
    baseShootDelay = shootDelay;
    if (Test* movePoint = engine::FindObjectOfType<Test>()) {
        targetMove = &movePoint->transform();
        targetRotation = targetMove;
    }
    GameManager* game = GameManager::instance;
    if (game) game->survivors.emplace_back(this);
    if (const DataLoader* loader = DataLoader::Instance()) {
        heroDamage = loader->GetHeroDamage(heroType);
        if (game && game->isTutorialNow) heroDamage *= kTutorialDamageFactor;
    }
    shootExists = model && model->HasParameter(kShootBool);
    previousPosition = transform().position();
}

void SurvivorHuman::MakeMissingEffects() {
    EnsureHealingFx();
    if (!takeDamageFx) takeDamageFx = MakeEffect(&GameManager::survivorHitFxTemplate, Model());
    if (!takeBafFx) takeBafFx = MakeEffect(&GameManager::buffFxTemplate, Model());
}

engine::ParticleSystem* SurvivorHuman::EnsureHealingFx() {
    if (!healingFx) healingFx = MakeEffect(&GameManager::healingFxTemplate, transform());
    return healingFx.get();
}

engine::Transform& SurvivorHuman::Model() {
    if (engine::Animator* model = animator.get()) return model->transform();
    if (engine::Transform* visual = body.get()) return *visual;
    return transform();
}

// ---- walking ------------------------------------------------------------------------------------

void SurvivorHuman::FixedUpdate() {
    Walk();
    KeepInPlayArea();
}

void SurvivorHuman::KeepInPlayArea() {
    // The start marker the squad stands on lies in the playable area: where the squad cannot walk
    // to it from, it does not belong.
    const GameManager* game = GameManager::instance;
    const StartPoint* start = game ? game->startPoint.get() : nullptr;
    const std::optional<Vector3> anchor =
        start ? std::optional<Vector3>(start->transform().position()) : std::nullopt;
    const Vector3 at = transform().position();
    const float now = engine::Time::time();
    std::optional<Vector3> back = playArea_.CheckShove(at, now);
    if (!back) back = playArea_.Check(at, now, anchor, 0);
    if (!back) return;
    transform().SetPosition(*back);
    if (engine::Rigidbody* body = rigid.get()) body->SetVelocity(Vector3::zero());
}

Vector3 SurvivorHuman::WayRound(Vector3 from, Vector3 to) {
    if (Vector3::Distance(from, to) < kDetourFrom) return to;
    std::vector<Vector3> corners;
    if (!engine::NavMesh::CalculatePath(from, to, corners)) return to;
    for (const Vector3& corner : corners) {
        Vector3 ahead = corner - from;
        ahead.y = 0;
        // Aimed a full step past a near corner, so the way round is walked at full pace.
        if (ahead.magnitude() > kCornerReached)
            return from + ahead.normalized() * std::max(1.0f, ahead.magnitude());
    }
    return to;
}

const Test* SurvivorHuman::Lead(const engine::Transform& point) {
    // The squad's move point keeps its Test for good: looked up once, not every physics tick.
    if (Test* known = lead_.get(); known && &known->transform() == &point) return known;
    Test* found = point.gameObject().GetComponent<Test>();
    lead_ = found;
    return found;
}

void SurvivorHuman::Walk() {
    const Vector3 position = transform().position();
    // At full speed a survivor covers about kStillDistance per tick, a little less on the ground
    // (friction) and less still when slowed (canisters), so the bar for standing is never above half
    // of its full step: otherwise a walking squad would count as standing and halt.
    const float fullStep =
        moveForce * moveForceArenaMultiplier * moveForceAbilityMultiplier * engine::Time::fixedDeltaTime();
    const float still = std::min(kStillDistance, 0.5f * fullStep);
    if (Vector3::Distance(position, previousPosition) < still) {
        if (framesStay < kStillTicks) ++framesStay;
        if (framesStay > kStillTicks - 1) isMoving = false;
    } else {
        if (framesStay > 0) --framesStay;
        if (framesStay == 0) isMoving = true;
    }
    previousPosition = position;

    const engine::Transform* point = targetMove.get();
    bool pointMoving = false;
    Vector3 at;
    if (point) {
        at = point->position();
        if (Vector3::Distance(at, previousTargetPos) < kStillDistance) {
            if (framesTargetStay <= kStillTicks - 1) ++framesTargetStay;
        } else if (framesTargetStay > 0) {
            --framesTargetStay;
        }
        previousTargetPos = at;
        // A held stick keeps the squad going: otherwise a squad that was held up for a few ticks
        // would stand for good, its point standing still with it.
        const Test* lead = Lead(*point);
        pointMoving = framesTargetStay < kStillTicks || (lead && lead->Steered());
        // Survivors walk straight at the point; one held up by scenery on that line (a wreck between
        // it and the squad) takes the walkable way round instead, or it would be left behind for good.
        if (!isMoving && lead && lead->Steered()) at = WayRound(position, at);
    }

    if (engine::Rigidbody* body = rigid.get()) {
        Vector3 velocity = Vector3::zero();
        if (point && (isMoving || pointMoving)) {
            velocity = Vector3::ClampMagnitude(at - position, 1.0f) * moveForce * moveForceArenaMultiplier *
                       moveForceAbilityMultiplier;
        }
        body->SetVelocity(velocity);
    }
    SetAnimatorBool(kRunBool, isMoving);
}

// ---- damage, healing and death ------------------------------------------------------------------

bool SurvivorHuman::CanBeHurt() const {
    const GameManager* game = GameManager::instance;
    if (!game) return true;
    if (game->currentGameMode == GameModes::Idle) return false;
    if (game->currentGameMode == GameModes::Arena && game->GoToFinishLine) return false;
    if (game->isTutorialNow && countHealth <= maxCountHealth / 2) return false;
    return true;
}

float SurvivorHuman::TakeDamage(float damage) {
    if (countHealth <= 0) return countHealth;
    if (!CanBeHurt()) return countHealth;
    BaseHuman::TakeDamage(damage);
    if (damage > 0 && !FlashRunning() && Overlay()) takeDamage = StartCoroutine(DamageFlash());
    if (countHealth <= 0) Die();

    if (damage < 0) {
        engine::ParticleSystem* glow = healingFx.get();
        if (glow && !glow->isPlaying()) glow->Play();
        CancelInvoke(kStopHealAnim);
        Invoke(kStopHealAnim, &SurvivorHuman::StopHealAnim, kHealGlowTime);
    } else if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySurvivorTakeDamage(heroType);
    }
    if (engine::ParticleSystem* glow = healingFx.get();
        glow && glow->isPlaying() && countHealth >= maxCountHealth)
        glow->Stop();
    return countHealth;
}

void SurvivorHuman::Die() {
    engine::Animator* model = animator.get();
    if (model) model->SetTrigger(kDeathTrigger);
    if (!deathSounds.empty()) {
        const auto pick =
            static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(deathSounds.size())));
        if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(deathSounds[pick], -1);
    }
    // The model plays the death on its own for a while; the survivor itself goes at once.
    if (model && &model->gameObject() != &gameObject()) {
        model->transform().SetParent(nullptr);
        engine::Destroy(model->gameObject(), kModelLinger);
    }
    engine::Destroy(gameObject());
    if (engine::Material* overlay = Overlay()) overlay->color = engine::Color::clear();
    if (GameManager* game = GameManager::instance) game->DecreaseSurvivor(*this);
}

engine::Material* SurvivorHuman::Overlay() {
    engine::SkinnedMeshRenderer* renderer = skinnedMeshRenderer.get();
    if (!renderer || renderer->sharedMaterials().size() < 2) return nullptr;
    return renderer->materials()[1];
}

bool SurvivorHuman::FlashRunning() const {
    // A flash also ends when the survivor's object is deactivated, without clearing the handle.
    engine::World* world = engine::World::current();
    return takeDamage && world && world->routines().IsRunning(takeDamage);
}

engine::Routine SurvivorHuman::DamageFlash() {
    while (engine::Material* overlay = Overlay()) {
        if (overlay->color.a >= kFlashPeak) break;
        overlay->color.a += kFlashSpeed * engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    while (engine::Material* overlay = Overlay()) {
        if (overlay->color.a <= 0) break;
        overlay->color.a -= kFlashSpeed * engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    takeDamage = {};
}

// ---- buffs and glows ----------------------------------------------------------------------------

void SurvivorHuman::TakeBaf(float multiplier) {
    if (isBaffed || multiplier <= 0) return;
    isBaffed = true;
    shootDelay /= multiplier;
    Invoke(kEndBaf, &SurvivorHuman::EndBaf, kBuffTime);
    Play(takeBafFx);
}

void SurvivorHuman::EndBaf() {
    isBaffed = false;
    shootDelay = baseShootDelay;
    Invoke(kHideHpbar, &BaseHuman::HideHpbar, kBarAfterBuff);
    Stop(takeBafFx);
}

void SurvivorHuman::PlayWakeUpFx() {
    if (engine::ParticleSystem* glow = EnsureHealingFx()) glow->Play();
    Invoke(kEndWakeUpFx, &SurvivorHuman::EndWakeUpFx, kWakeUpGlowTime);
}

void SurvivorHuman::EndWakeUpFx() {
    Stop(healingFx);
}

void SurvivorHuman::StopHealAnim() {
    Stop(healingFx);
}

void SurvivorHuman::RotateForward() {
    targetRotation = targetMove;
    engine::Animator* model = animator.get();
    if (model && shootExists) model->SetBool(kShootBool, false);
}

// ---- helpers for the kinds ----------------------------------------------------------------------

std::vector<SurvivorHuman*> SurvivorHuman::OtherSurvivors() const {
    std::vector<SurvivorHuman*> others;
    if (const GameManager* game = GameManager::instance)
        for (const auto& ref : game->survivors)
            if (SurvivorHuman* s = ref.get(); s && s != this) others.push_back(s);
    return others;
}

void SurvivorHuman::PlayRandomShotSound() {
    if (shotSounds.empty()) return;
    const auto pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(shotSounds.size())));
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(shotSounds[pick], -1);
}
