/*
 * Adds to the common zombie what a boss needs: its health goes to the game GUI at the start and
 * after each hit, and the killing hit informs the wave manager, saves the kill and plays a death
 * effect. TakeDamage drives all of this and leaves the damage itself to the base class.
 */
#include "battle/BossZombie.h"

#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(BossZombie);

void BossZombie::Fields(engine::FieldVisitor& v) {
    ZombieHuman::Fields(v);
    v.Field("myNameIs", myNameIs);
}

void BossZombie::Start() {
    ZombieHuman::Start();
    RefreshBossHealth();
}

float BossZombie::TakeDamage(float amount) {
    // Makes the death steps below run once: without it, a further hit on a dead boss would report
    // and save the kill again.
    if (countHealth <= 0) return countHealth;
    ZombieHuman::TakeDamage(amount);
    if (countHealth <= 0) {
        // The Idle fallback matches neither mode below, so the waves are then left alone.
        const GameModes mode =
            engine::InstanceOr(GameManager::instance, &GameManager::currentGameMode, GameModes::Idle);
        if (WavesManager* waves = WavesManager::instance) {
            if (mode == GameModes::GamePlay) waves->BossDead();
            if (mode == GameModes::DailyBoss) waves->StopIt();
        }
        if (DataLoader* loader = DataLoader::Instance()) loader->SaveKilledBoss(power, myNameIs);
        PlayDeadFx();
    }
    RefreshBossHealth();
    return countHealth;
}

void BossZombie::RefreshBossHealth() const {
    if (GameGui* gui = DataLoader::gui.get()) gui->RefreshBossHealth(maxCountHealth, countHealth, myNameIs);
}

void BossZombie::PlayDeadFx() const {
    engine::ParticleSystem* fx = deadFx.get();
    if (!fx) {
        engine::GameObject* source =
            GameManager::instance ? GameManager::instance->bossDeathFxTemplate.get() : nullptr;
        if (!source) return;
        engine::GameObject& made =
            engine::Instantiate(*source, source->transform().position(), source->transform().rotation(),
                                TransformParentManager::Fx());
        // The effect is kept in deadFx, so a later call reuses it instead of making another.
        deadFx = fx = made.GetComponentInChildren<engine::ParticleSystem>(true);
        if (!fx) return;
    }
    engine::Vector3 at = transform().position();
    // The effect moves to the boss in x and z but keeps its own height.
    at.y = fx->transform().position().y;
    fx->transform().SetPosition(at);
    fx->Play();
}
