#include "battle/BaseHuman.h"

VEXLINGS_COMPONENT(BaseHuman);

void BaseHuman::Awake() {
    maxCountHealth = countHealth;
}

float BaseHuman::TakeDamage(float damage) {
    if (countHealth <= 0) return countHealth;
    countHealth -= damage;
    return countHealth;
}

void BaseHuman::Fields(engine::FieldVisitor& v) {
    v.Field("countHealth", countHealth);
}
