#include "battle/SpawnManager.h"

VEXLINGS_COMPONENT(SpawnManager);

void SpawnManager::Awake() {
    instance = this;
}

void SpawnManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SpawnManager::StartGame() {}
void SpawnManager::StopIt() {}
void SpawnManager::Reset() {
    survivorSpawns.clear();
}

NewSurvivor* SpawnManager::GetNewSurvivor() {
    return nullptr;
}
