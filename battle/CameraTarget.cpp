#include "battle/CameraTarget.h"

#include "battle/SurvivorHuman.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(CameraTarget);

void CameraTarget::Update() {
    if (!GameManager::instance) return;
    engine::Vector3 sum;
    int alive = 0;
    for (const auto& survivor : GameManager::instance->survivors) {
        if (const SurvivorHuman* s = survivor.get()) {
            sum += s->transform().position();
            ++alive;
        }
    }
    // Only survivors that still exist count: an entry destroyed before it could leave the list must not
    // pull the centre towards the origin.
    if (alive == 0) return;
    transform().SetPosition(sum / static_cast<float>(alive));
}
