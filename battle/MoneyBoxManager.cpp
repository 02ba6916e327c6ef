#include "battle/MoneyBoxManager.h"

VEXLINGS_COMPONENT(MoneyBoxManager);

void MoneyBoxManager::Awake() {
    instance = this;
}

void MoneyBoxManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MoneyBoxManager::TrySpawnBox() {}

void MoneyBoxManager::StartGame() {}

void MoneyBoxManager::EndGame() {}
