#include "battle/SpawnManager.h"

VEXLINGS_COMPONENT(SpawnManager);

void SpawnManager::Awake() {
    ClaimInstance(instance);
}

void SpawnManager::StartGame() {}
void SpawnManager::StopIt() {}
void SpawnManager::Reset() {
    survivorSpawns.clear();
}

NewSurvivor* SpawnManager::GetNewSurvivor() {
    return nullptr;
}
