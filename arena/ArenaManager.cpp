#include "arena/ArenaManager.h"

VEXLINGS_COMPONENT(ArenaManager);

void ArenaManager::Awake() {
    ClaimInstance(instance);
    ClaimInstance(current);
    CalculateCurrentArenaBonus();
}

void ArenaManager::Fields(engine::FieldVisitor& v) {
    v.Field("bonusPercentage", bonusPercentage);
}

void ArenaManager::StartArenaGame() {}

void ArenaManager::SaveLose() {}

void ArenaManager::SaveWin() {}

void ArenaManager::CalculateCurrentArenaBonus() {
    currentBonus = static_cast<float>(bonusPercentage * currentArena) / 100.0f;
}
