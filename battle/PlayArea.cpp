#include "battle/PlayArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/NavMesh.h"
#include "engine/Physics.h"
#include "engine/Transform.h"

using engine::Vector3;

namespace {

constexpr float kKnee = 0.5f;  // walls are looked for at this height above the feet
// A look round that found walls is taken again once the fighter has gone this far from its centre.
constexpr float kLookAgain = PlayArea::kClearRadius / 2;
// Places this close to the edge of a clear ball count as outside it (rounding).
constexpr float kClearSlack = 0.05f;

float Flat(Vector3 a, Vector3 b) {
    return engine::Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

int SceneryMask() {
    static const int scenery = engine::LayerMask::GetMask({"Default"});
    return scenery;
}

// Changes whenever static scenery comes, goes or moves.
std::uint64_t SceneryVersion() {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Find();
    return physics ? physics->staticVersion() : 0;
}

constexpr float kNoStep = 1e-3f;  // a fighter that moved less stood still: no wall can lie between

// Scenery between two places, at knee height.
bool WallBetween(Vector3 from, Vector3 to) {
    const int scenery = SceneryMask();
    Vector3 along = to - from;
    along.y = 0;
    const float length = along.magnitude();
    if (length < kNoStep) return false;
    const Vector3 knee{0.0f, kKnee, 0.0f};
    return engine::Physics::Raycast(from + knee, along / length, length, scenery,
                                    engine::QueryTriggerInteraction::Ignore);
}

}  // namespace

std::optional<Vector3> PlayArea::NearestOnMesh(Vector3 position) {
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(position, hit, kSearch)) return std::nullopt;
    return hit.position;
}

bool PlayArea::IsGood(Vector3 position, std::optional<Vector3> anchor, Vector3& onMesh) const {
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(position, hit, kOnMesh + kSunk) ||
        Flat(hit.position, position) > kOnMesh)
        return false;
    onMesh = hit.position;
    if (hasGood_ && WallBetween(lastGood_, position)) return false;
    if (anchor) {
        std::vector<Vector3> corners;
        if (!engine::NavMesh::CalculatePath(hit.position, *anchor, corners) || corners.empty() ||
            Flat(corners.back(), *anchor) > kArrives)
            return false;
    }
    return true;
}

std::optional<Vector3> PlayArea::WayBack(Vector3 position) const {
    if (hasGood_) return lastGood_;
    return NearestOnMesh(position);
}

void PlayArea::TakeWalls(std::uint64_t scenery) {
    walls_.clear();
    wallsScenery_ = scenery;
    hasWalls_ = true;
    engine::PhysicsSystem* physics = engine::PhysicsSystem::Find();
    if (!physics) return;
    const int mask = SceneryMask();
    for (const engine::Collider* c : physics->StaticColliders()) {
        if (c->isTrigger() || !(mask & (1 << c->gameObject().layer()))) continue;
        engine::PhysicsShape shape;
        if (!c->BuildShape(shape)) continue;
        const engine::Transform& t = c->transform();
        const engine::Quaternion turn = t.rotation() * shape.rotation;
        const Vector3 centre = t.position() + t.rotation() * shape.center;
        // Bounds that hold the shape however it is turned; a capsule's are those of its length.
        Vector3 half = Vector3::one() * (shape.radius + shape.height / 2);
        if (shape.type == engine::PhysicsShape::Type::Box) {
            half = {};
            for (const Vector3 axis : {Vector3{shape.halfExtents.x, 0, 0}, Vector3{0, shape.halfExtents.y, 0},
                                       Vector3{0, 0, shape.halfExtents.z}}) {
                const Vector3 a = turn * axis;
                half = half + Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
            }
        } else if (shape.type == engine::PhysicsShape::Type::Sphere) {
            half = Vector3::one() * shape.radius;
        }
        walls_.push_back({centre - half, centre + half});
    }
}

bool PlayArea::WallWithin(Vector3 centre, float radius) {
    const std::uint64_t scenery = SceneryVersion();
    if (!hasWalls_ || scenery != wallsScenery_) TakeWalls(scenery);
    return std::ranges::any_of(walls_, [&](const Bounds& b) {
        const Vector3 nearest = Vector3::Max(b.min, Vector3::Min(centre, b.max));
        return Vector3::Distance(nearest, centre) <= radius;
    });
}

bool PlayArea::ClearBetween(Vector3 from, Vector3 to, float now) {
    // The ray WallBetween would cast: level, at knee height above `from`.
    const Vector3 knee{0.0f, kKnee, 0.0f};
    const Vector3 start = from + knee;
    const Vector3 end = Vector3{to.x, from.y, to.z} + knee;
    auto inBall = [&] {
        const float inside = kClearRadius - kClearSlack;
        return Vector3::Distance(start, lookedAt_) < inside && Vector3::Distance(end, lookedAt_) < inside;
    };
    const std::uint64_t scenery = SceneryVersion();
    const bool current = looked_ && now < lookUntil_ && scenery == lookedScenery_;
    if (current && lookedClear_ && inBall()) return true;
    // Near walls the ray is cast every tick; the look round is taken again only once the fighter
    // has moved on, so that it is never paid for on top of the ray at every step.
    if (current && !lookedClear_ && Vector3::Distance(to + knee, lookedAt_) < kLookAgain) return false;
    looked_ = true;
    lookedAt_ = to + knee;
    lookedScenery_ = scenery;
    lookUntil_ = now + kCheckPeriod;
    lookedClear_ = !WallWithin(lookedAt_, kClearRadius);
    return lookedClear_ && inBall();
}

std::optional<Vector3> PlayArea::CheckShove(Vector3 position, float now) {
    if (hasGood_ && position.y < lastGood_.y - kSunk) {
        previous_ = lastGood_;
        hasPrevious_ = true;
        return lastGood_;
    }
    if (hasPrevious_ && !ClearBetween(previous_, position, now) && WallBetween(previous_, position))
        return previous_;
    previous_ = position;
    hasPrevious_ = true;
    return std::nullopt;
}

std::optional<Vector3> PlayArea::Check(Vector3 position, float now, std::optional<Vector3> anchor,
                                       float grace) {
    // Sinking through the floor is seen at once and needs no mesh to tell.
    if (hasGood_ && position.y < lastGood_.y - kSunk) {
        nextCheck_ = now + kCheckPeriod;
        offSince_ = -1;
        return lastGood_;
    }
    if (now < nextCheck_) return std::nullopt;
    nextCheck_ = now + kCheckPeriod;

    Vector3 onMesh;
    if (IsGood(position, anchor, onMesh)) {
        lastGood_ = onMesh;
        hasGood_ = true;
        offSince_ = -1;
        return std::nullopt;
    }
    if (offSince_ < 0) offSince_ = now;
    // A wall crossed or the floor left behind is no flight: back at once. Off the mesh, give a leap
    // or a throw time to come down.
    const bool crossed = hasGood_ && WallBetween(lastGood_, position);
    if (!crossed && now - offSince_ < grace) return std::nullopt;
    offSince_ = -1;
    return WayBack(position);
}
