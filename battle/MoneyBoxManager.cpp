#include "battle/MoneyBoxManager.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(MoneyBoxManager);

void MoneyBoxManager::Awake() {
    instance = this;
    moneyBoxPaid_ = DataLoader::moneyBoxPaid.Connect([this] { TrySpawnBox(); });
}

void MoneyBoxManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    moneyBoxPaid_.Reset();
}

void MoneyBoxManager::TrySpawnBox() {}

void MoneyBoxManager::StartGame() {}

void MoneyBoxManager::EndGame() {}
