#include "battle/WavesManager.h"

VEXLINGS_COMPONENT(WavesManager);

void WavesManager::Awake() {
    instance = this;
}

void WavesManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WavesManager::StartIdle() {}
void WavesManager::StartGame() {}
void WavesManager::StopIt() {}
void WavesManager::Reset() {}
void WavesManager::SpawnDailyBoss() {}
void WavesManager::TrySpawnBoss() {}
