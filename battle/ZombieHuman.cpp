#include "battle/ZombieHuman.h"

#include "engine/Object.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(ZombieHuman);

void ZombieHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("zombieType", zombieType);
    v.Field("damage", damage);
    v.Field("power", power);
    v.Field("isActive", isActive);
}

void ZombieHuman::Start() {
    if (GameManager::instance) GameManager::instance->zombies.emplace_back(this);
}

float ZombieHuman::TakeDamage(float damage) {
    if (countHealth <= 0) return countHealth;
    BaseHuman::TakeDamage(damage);
    if (countHealth <= 0) {
        if (GameManager::instance) GameManager::instance->DecreaseZombie(*this);
        engine::Destroy(gameObject());
    }
    return countHealth;
}
