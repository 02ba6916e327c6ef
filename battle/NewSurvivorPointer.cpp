#include "battle/NewSurvivorPointer.h"

#include "battle/NewSurvivor.h"
#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(NewSurvivorPointer);

void NewSurvivorPointer::CollectTargets() {
    targets.clear();
    for (const NewSurvivor* cage : engine::FindObjectsOfType<NewSurvivor>())
        targets.push_back(cage->transform().position());
}
