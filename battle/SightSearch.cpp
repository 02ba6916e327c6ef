#include "battle/SightSearch.h"

#include "battle/BaseBullet.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

engine::Transform* SightRay::ZombieTowards(engine::Vector3 target) const {
    const engine::Vector3 direction{target.x - eye.x, rise, target.z - eye.z};
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(eye, direction, hit, length, mask)) return nullptr;
    engine::GameObject* object = hit.gameObject();
    return object && IsZombieTag(object->tag) ? hit.transform() : nullptr;
}

engine::Transform* SightRay::NearestZombie(engine::Vector3 centre, float radius) const {
    engine::Transform* best = nullptr;
    float bestDistance = 0;
    for (engine::Collider* collider : engine::Physics::OverlapSphere(centre, radius, ZombieLayerMask())) {
        engine::Transform* seen = ZombieTowards(collider->transform().position());
        if (!seen) continue;
        const float distance = engine::Vector3::Distance(seen->position(), centre);
        if (!best || distance < bestDistance) {
            best = seen;
            bestDistance = distance;
        }
    }
    return best;
}
