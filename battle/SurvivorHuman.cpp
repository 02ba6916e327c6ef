#include "battle/SurvivorHuman.h"

#include "engine/Object.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(SurvivorHuman);

void SurvivorHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("heroType", heroType);
}

void SurvivorHuman::Start() {
    if (GameManager::instance) GameManager::instance->survivors.emplace_back(this);
}

float SurvivorHuman::TakeDamage(float damage) {
    GameManager* game = GameManager::instance;
    if (countHealth <= 0 || (game && game->currentGameMode == GameModes::Idle)) return countHealth;
    BaseHuman::TakeDamage(damage);
    if (countHealth <= 0) {
        engine::Destroy(gameObject());
        if (game) game->DecreaseSurvivor(*this);
    }
    return countHealth;
}
