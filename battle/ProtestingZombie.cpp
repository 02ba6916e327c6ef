/*
 * Adds a summoning protest to the ordinary zombie tick. FixedUpdate decides when one is due,
 * disarms the zombie and starts two separate timers: a scheduled call that arms it again, and a
 * routine that halts it, summons and lets it go. Neither timer waits for the other, so routines
 * can overlap; they share a count and a saved speed for that reason.
 */
#include "battle/ProtestingZombie.h"

#include "battle/WavesManager.h"
#include "battle/ZombieRank.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(ProtestingZombie);

using engine::Vector3;

void ProtestingZombie::Fields(engine::FieldVisitor& v) {
    ZombieHuman::Fields(v);
    v.Field("spawnDistance", spawnDistance);
    v.Field("spawnDelay", spawnDelay);
    v.Field("waitTime", waitTime);
    v.Field("spawnCount", spawnCount);
    v.Field("readyToSpawn", readyToSpawn);
    v.Field("protestingZombieFx", protestingZombieFx);
}

void ProtestingZombie::FixedUpdate() {
    ZombieHuman::FixedUpdate();
    engine::Transform* target = prey();
    if (countHealth <= 0 || !target || !readyToSpawn) return;
    if (Vector3::Distance(transform().position(), target->position()) > spawnDistance) return;

    // Cleared before anything is scheduled, so the next physics tick cannot start a second protest
    // while the prey is still close.
    readyToSpawn = false;
    // The delay counts from the start of the protest, not its end: with the defaults the hold
    // takes 1 of the 1.5 seconds, leaving about 0.5 in which the zombie moves again.
    Invoke(kReadyToSpawn, &ProtestingZombie::ReadyToSpawn, spawnDelay);
    StartCoroutine(kProtest, Protest());
}

engine::Routine ProtestingZombie::Protest() {
    if (engine::ParticleSystem* fx = ProtestFx()) fx->Play();
    // The tick sets the agent's speed from defaultSpeed, so holding it at 0 halts the zombie. With
    // protests overlapping (a spawnDelay shorter than waitTime) the speed before the first one is
    // the one that comes back.
    if (protests_++ == 0) speedBeforeProtest_ = defaultSpeed;
    defaultSpeed = 0;
    co_await engine::WaitForSeconds{waitTime * 0.5};
    Summon();
    co_await engine::WaitForSeconds{waitTime * 0.5};
    if (--protests_ == 0) defaultSpeed = speedBeforeProtest_;
}

void ProtestingZombie::Summon() {
    const WavesManager* waves = WavesManager::instance;
    // Without a director or any rank the protest still plays and holds the zombie, but nobody
    // comes.
    if (!waves || waves->zombies.empty()) return;
    // A copy, since every rejected draw removes its entry from the rank drawn from.
    ZombieRank rank = waves->zombies.front();
    engine::GameObject* spawnFx =
        GameManager::instance ? GameManager::instance->zombieSpawnFxTemplate.get() : nullptr;
    for (int i = 0; i < spawnCount; ++i) {
        // All draws share the one copy, so a variant rejected for one slot is also gone for the
        // later ones.
        ZombieHuman* source = rank.GetZombie(kSummonPowerLimit);
        if (!source) continue;  // nothing the mode allows: the slot stays empty
        Vector3 at = transform().position();
        at.x += engine::Random::Range(kOffsetMin, kOffsetMax);
        at.z += engine::Random::Range(kOffsetMin, kOffsetMax);
        ZombieHuman& summoned =
            engine::Instantiate(*source, at, transform().rotation(), TransformParentManager::Zombies());
        if (spawnFx) {
            // Parented to the newcomer rather than the protester, so the effect moves with it.
            engine::GameObject& fx = engine::Instantiate(*spawnFx, &summoned.transform());
            if (auto* effect = fx.GetComponentInChildren<engine::ParticleSystem>()) effect->Play();
        }
    }
}

engine::ParticleSystem* ProtestingZombie::ProtestFx() {
    // Made on the first protest that needs it and kept in the field, so later protests replay the
    // same effect.
    if (engine::ParticleSystem* fx = protestingZombieFx.get()) return fx;
    engine::GameObject* source =
        GameManager::instance ? GameManager::instance->protestFxTemplate.get() : nullptr;
    if (!source) return nullptr;
    protestingZombieFx =
        engine::Instantiate(*source, &transform()).GetComponentInChildren<engine::ParticleSystem>(true);
    return protestingZombieFx.get();
}
