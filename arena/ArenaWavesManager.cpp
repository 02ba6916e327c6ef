#include "arena/ArenaWavesManager.h"

VEXLINGS_COMPONENT(ArenaWavesManager);

void ArenaWavesManager::Awake() {
    instance = this;
}

void ArenaWavesManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ArenaWavesManager::StartArenaTimer() {}
void ArenaWavesManager::StopArenaTimer(bool /*carStart*/) {}
