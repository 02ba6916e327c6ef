#include "arena/ArenaWavesManager.h"

VEXLINGS_COMPONENT(ArenaWavesManager);

void ArenaWavesManager::Awake() {
    ClaimInstance(instance);
    ClaimInstance(current);
}

void ArenaWavesManager::StartArenaTimer() {}
void ArenaWavesManager::StopArenaTimer(bool /*carStart*/) {}
