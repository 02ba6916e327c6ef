#include "battle/SightSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/BaseBullet.h"
#include "battle/ZombieHuman.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Time.h"
#include "engine/World.h"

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

bool SightRay::NoneWithin(engine::Vector3 centre, float radius) {
    ZombieCensus* census = ZombieCensus::Get();
    if (!census || census->MayReach(centre, radius)) return false;
    // The query's own first step is kept: when the physics catches up with moved transforms
    // decides the order of the simulation's work, and so the match.
    engine::Physics::SyncTransforms();
    return true;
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

// --- the census ----------------------------------------------------------------------------------

ZombieCensus* ZombieCensus::Get() {
    engine::World* world = engine::World::current();
    return world ? &world->GetOrAddSystem<ZombieCensus>() : nullptr;
}

void ZombieCensus::Join(ZombieHuman& zombie) {
    Leave(zombie);
    members_.push_back({&zombie, ReachOf(zombie)});
    ++version_;
}

void ZombieCensus::Leave(ZombieHuman& zombie) {
    const auto gone = std::remove_if(members_.begin(), members_.end(),
                                     [&](const Member& m) { return m.zombie == &zombie; });
    if (gone == members_.end()) return;
    members_.erase(gone, members_.end());
    ++version_;
}

float ZombieCensus::ReachOf(const ZombieHuman& zombie) {
    const engine::Vector3 at = zombie.transform().position();
    float reach = 0;
    for (const engine::Collider* collider : zombie.GetComponentsInChildren<engine::Collider>(true)) {
        engine::PhysicsShape shape;
        if (!collider->BuildShape(shape)) continue;
        const float bound = shape.type == engine::PhysicsShape::Type::Box ? shape.halfExtents.magnitude()
                            : shape.type == engine::PhysicsShape::Type::Capsule
                                ? std::max(shape.radius, shape.height / 2)
                                : shape.radius;
        reach = std::max(reach, engine::Vector3::Distance(collider->transform().position(), at) +
                                    shape.center.magnitude() + bound);
    }
    return reach + kSlack;
}

void ZombieCensus::Look() {
    const int frame = engine::Time::frameCount();
    if (frame == seenFrame_ && version_ == seenVersion_) return;
    seenFrame_ = frame;
    seenVersion_ = version_;
    seen_.clear();
    for (const Member& m : members_) seen_.push_back({m.zombie->transform().position(), m.reach});
}

bool ZombieCensus::MayReach(engine::Vector3 centre, float radius) {
    Look();
    for (const Seen& s : seen_) {
        const float reach = radius + s.reach;
        const engine::Vector3 apart = s.at - centre;
        if (std::fabs(apart.x) > reach) continue;  // most are far off to the side: one look settles it
        if (apart.sqrMagnitude() <= reach * reach) return true;
    }
    return false;
}
