#include "battle/MoneyCoinManager.h"

VEXLINGS_COMPONENT(MoneyCoinManager);

void MoneyCoinManager::Awake() {
    ClaimInstance(instance);
}

void MoneyCoinManager::StartGame() {}
void MoneyCoinManager::EndGame() {}
