#include "battle/MoneyBoxManager.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(MoneyBoxManager);

void MoneyBoxManager::Awake() {
    ClaimInstance(instance);
    moneyBoxPaid_ = DataLoader::moneyBoxPaid.Connect([this] { TrySpawnBox(); });
}

void MoneyBoxManager::OnDestroy() {
    moneyBoxPaid_.Reset();
}

void MoneyBoxManager::TrySpawnBox() {}

void MoneyBoxManager::StartGame() {}

void MoneyBoxManager::EndGame() {}
