#include "battle/PlayArea.h"

#include <vector>

#include "engine/LayerMask.h"
#include "engine/NavMesh.h"
#include "engine/Physics.h"

using engine::Vector3;

namespace {

constexpr float kKnee = 0.5f;  // walls are looked for at this height above the feet

float Flat(Vector3 a, Vector3 b) {
    return engine::Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

// Scenery between two places, at knee height.
bool WallBetween(Vector3 from, Vector3 to) {
    static const int scenery = engine::LayerMask::GetMask({"Default"});
    Vector3 along = to - from;
    along.y = 0;
    const float length = along.magnitude();
    if (length < 1e-3f) return false;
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

std::optional<Vector3> PlayArea::CheckShove(Vector3 position) {
    if (hasGood_ && position.y < lastGood_.y - kSunk) {
        previous_ = lastGood_;
        hasPrevious_ = true;
        return lastGood_;
    }
    if (hasPrevious_ && WallBetween(previous_, position)) return previous_;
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
