#include "idle/DataUpdateManager.h"

VEXLINGS_COMPONENT(DataUpdateManager);

void DataUpdateManager::Awake() {
    ClaimInstance(instance);
}

void DataUpdateManager::UpdateMoneyMultiplier() {}
