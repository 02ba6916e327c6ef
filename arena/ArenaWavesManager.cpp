#include "arena/ArenaWavesManager.h"

VEXLINGS_COMPONENT(ArenaWavesManager);

void ArenaWavesManager::Awake() {
    instance = this;
    current = this;
}

void ArenaWavesManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (current == this) current = nullptr;
}

void ArenaWavesManager::StartArenaTimer() {}
void ArenaWavesManager::StopArenaTimer(bool /*carStart*/) {}
