#include "battle/MoneyCoinManager.h"

VEXLINGS_COMPONENT(MoneyCoinManager);

void MoneyCoinManager::Awake() {
    instance = this;
}

void MoneyCoinManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MoneyCoinManager::StartGame() {}
void MoneyCoinManager::EndGame() {}
