/*
 * Rebuilds the pointer's target list from the cages held by the spawn manager's survivor markers,
 * leaving it empty when there is no manager.
 */
#include "battle/NewSurvivorPointer.h"

#include "battle/NewSurvivor.h"
#include "battle/SpawnManager.h"
#include "battle/SurvivorSpawn.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(NewSurvivorPointer);

void NewSurvivorPointer::CollectTargets() {
    targets.clear();
    const SpawnManager* spawns = SpawnManager::instance;
    if (!spawns) return;
    for (const engine::Ref<SurvivorSpawn>& ref : spawns->survivorSpawns) {
        const SurvivorSpawn* marker = ref.get();
        const NewSurvivor* cage = marker ? marker->newSurvivor.get() : nullptr;
        // Markers without a cage, and cages inactive in the scene, give no target.
        if (cage && cage->gameObject().activeInHierarchy()) targets.push_back(cage->transform().position());
    }
}
