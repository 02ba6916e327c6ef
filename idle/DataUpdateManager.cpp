#include "idle/DataUpdateManager.h"

VEXLINGS_COMPONENT(DataUpdateManager);

void DataUpdateManager::Awake() {
    instance = this;
}

void DataUpdateManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void DataUpdateManager::UpdateMoneyMultiplier() {}
