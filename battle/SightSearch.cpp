#include "battle/SightSearch.h"

#include <vector>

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

bool SightRay::StaysWithin(engine::Vector3 centre, float radius) const {
    return engine::Vector3::Distance(eye, centre) + length <= radius;
}

engine::Transform* SightRay::NearestZombie(engine::Vector3 centre, float radius) const {
    const std::vector<engine::Collider*> zombies =
        engine::Physics::OverlapSphere(centre, radius, ZombieLayerMask());
    if (zombies.empty()) return nullptr;

    // The nearest collider's own ray usually settles the search. When every ray stays inside the
    // sphere, whatever a ray sees is one of the colliders found (zombies live on the "Zombie" layer),
    // so nothing can be nearer than the nearest of them; when that one is alone at its distance, a ray
    // seeing it is the answer the full pass below would give (every tie would be the same zombie).
    std::size_t nearest = 0;
    float nearestDistance = 0;
    bool alone = true;
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        const float distance = engine::Vector3::Distance(zombies[i]->transform().position(), centre);
        if (i > 0 && distance == nearestDistance &&
            &zombies[i]->transform() != &zombies[nearest]->transform())
            alone = false;
        if (i == 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
            alone = true;
        }
    }
    engine::Transform* const nearestZombie = &zombies[nearest]->transform();
    engine::Transform* const nearestSeen = ZombieTowards(nearestZombie->position());
    if (nearestSeen == nearestZombie && alone && StaysWithin(centre, radius)) return nearestSeen;

    // The full pass, in creation order: strictly nearer wins, so the first found keeps ties.
    engine::Transform* best = nullptr;
    float bestDistance = 0;
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        engine::Transform* seen =
            i == nearest ? nearestSeen : ZombieTowards(zombies[i]->transform().position());
        if (!seen) continue;
        const float distance = engine::Vector3::Distance(seen->position(), centre);
        if (!best || distance < bestDistance) {
            best = seen;
            bestDistance = distance;
        }
    }
    return best;
}
