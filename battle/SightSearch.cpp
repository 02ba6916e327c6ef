#include "battle/SightSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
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

    return EveryRay(centre, radius, nearest, nearestSeen, zombies);
}

engine::Transform* SightRay::EveryRay(engine::Vector3 centre, float radius, std::size_t nearest,
                                      engine::Transform* nearestSeen,
                                      std::span<engine::Collider* const> zombies) const {
    // The answer is what a ray per collider gives: the seen zombie strictly nearest to `centre`, the
    // first ray in creation order keeping ties. Where a ray stays inside the sphere it can only see
    // one of the colliders found (zombies live on the "Zombie" layer) whose bound it passes through;
    // beyond the sphere, only a zombie collider whose own place is within the largest reach of such
    // a collider on the census of the sphere's edge. So each ray has a least distance its zombie can be at;
    // rays are cast in that order and stop once none left can beat the best seen.
    std::vector<Bound> seeable;
    seeable.reserve(zombies.size());
    for (engine::Collider* collider : zombies) {
        if (!IsZombieTag(collider->gameObject().tag)) continue;
        // A collider without a shape is no body in the physics: no ray meets it.
        const std::optional<float> reach = ColliderReach(*collider);
        if (!reach) continue;
        const engine::Vector3 at = collider->transform().position();
        seeable.push_back({at, *reach + ZombieCensus::kSlack, engine::Vector3::Distance(at, centre)});
    }
    ZombieCensus* census = ZombieCensus::Get();
    const float beyond = census ? radius - census->LargestReach() : -std::numeric_limits<float>::infinity();

    struct Ray {
        float bound;  // no zombie this ray can see is nearer to the centre
        std::size_t index;
    };
    std::vector<Ray> rays;
    rays.reserve(zombies.size());
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        const std::optional<float> bound =
            NearestSeeable(zombies[i]->transform().position(), centre, radius, beyond, seeable);
        if (bound || i == nearest) rays.push_back({bound.value_or(0.0f), i});
    }
    std::stable_sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) { return a.bound < b.bound; });

    engine::Transform* best = nullptr;
    float bestDistance = 0;
    std::size_t bestIndex = 0;
    for (const Ray& ray : rays) {
        if (best && ray.bound > bestDistance) break;
        engine::Transform* seen =
            ray.index == nearest ? nearestSeen : ZombieTowards(zombies[ray.index]->transform().position());
        if (!seen) continue;
        const float distance = engine::Vector3::Distance(seen->position(), centre);
        if (!best || distance < bestDistance || (distance == bestDistance && ray.index < bestIndex)) {
            best = seen;
            bestDistance = distance;
            bestIndex = ray.index;
        }
    }
    return best;
}

std::optional<float> SightRay::NearestSeeable(engine::Vector3 target, engine::Vector3 centre, float radius,
                                              float beyond, std::span<const Bound> seeable) const {
    engine::Vector3 direction{target.x - eye.x, rise, target.z - eye.z};
    const float norm = direction.magnitude();
    if (!(norm > 0)) return std::nullopt;  // such a ray sees nothing
    direction = direction / norm;
    // The farther end decides whether a ray leaves the ball (both ends inside: all of it is).
    const bool leaves = engine::Vector3::Distance(eye, centre) > radius ||
                        engine::Vector3::Distance(eye + direction * length, centre) > radius;
    std::optional<float> nearest;
    if (leaves) nearest = beyond;
    for (const Bound& b : seeable) {
        if (nearest && b.distance >= *nearest) continue;
        const engine::Vector3 apart = b.at - eye;
        const float along = std::clamp(engine::Vector3::Dot(apart, direction), 0.0f, length);
        if ((apart - direction * along).sqrMagnitude() <= b.reach * b.reach) nearest = b.distance;
    }
    return nearest;
}

std::optional<float> ColliderReach(const engine::Collider& collider) {
    engine::PhysicsShape shape;
    if (!collider.BuildShape(shape)) return std::nullopt;
    const float bound = shape.type == engine::PhysicsShape::Type::Box ? shape.halfExtents.magnitude()
                        : shape.type == engine::PhysicsShape::Type::Capsule
                            ? std::max(shape.radius, shape.height / 2)
                            : shape.radius;
    return shape.center.magnitude() + bound;
}

// --- the census ----------------------------------------------------------------------------------

ZombieCensus* ZombieCensus::Get() {
    engine::World* world = engine::World::current();
    return world ? &world->GetOrAddSystem<ZombieCensus>() : nullptr;
}

void ZombieCensus::Join(ZombieHuman& zombie) {
    Leave(zombie);
    members_.push_back({&zombie, ReachOf(zombie), SeenReachOf(zombie)});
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
        const std::optional<float> own = ColliderReach(*collider);
        if (!own) continue;
        reach = std::max(reach, engine::Vector3::Distance(collider->transform().position(), at) + *own);
    }
    return reach + kSlack;
}

float ZombieCensus::LargestReach() {
    Look();
    return largestReach_;
}

float ZombieCensus::SeenReachOf(const ZombieHuman& zombie) {
    float reach = 0;
    for (const engine::Collider* collider : zombie.GetComponentsInChildren<engine::Collider>(true)) {
        if (!IsZombieTag(collider->gameObject().tag)) continue;
        if (const std::optional<float> own = ColliderReach(*collider)) reach = std::max(reach, *own);
    }
    return reach + kSlack;
}

void ZombieCensus::Look() {
    const int frame = engine::Time::frameCount();
    if (frame == seenFrame_ && version_ == seenVersion_) return;
    seenFrame_ = frame;
    seenVersion_ = version_;
    seen_.clear();
    largestReach_ = 0;
    for (const Member& m : members_) {
        seen_.push_back({m.zombie->transform().position(), m.reach});
        largestReach_ = std::max(largestReach_, m.seenReach);
    }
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
