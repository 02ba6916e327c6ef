/*
 * Keeps collider settings in step with the physics system and turns them into shapes in the
 * object's own frame. OnEnable and OnDisable bracket the time a collider is registered; setters
 * and field visits report changes through the slot they share with the physics. BuildShape
 * combines those settings with the object's lossy scale, and leaves key and layer to its caller.
 */
#include "engine/Collider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"

namespace engine {

VEXLINGS_COMPONENT(BoxCollider);
VEXLINGS_COMPONENT(SphereCollider);
VEXLINGS_COMPONENT(CapsuleCollider);

namespace {
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    // The physics keeps the answer while the chain of parents and their components stay as they are.
    Rigidbody* known = nullptr;
    // A known answer may itself be nullptr, so the result of KnownCarrier, not the pointer,
    // decides whether the parent search is skipped.
    if (const detail::ColliderRec* rec = physics_.get(); rec && PhysicsSystem::KnownCarrier(*rec, known))
        return known;
    return GetComponentInParent<Rigidbody>();
}

Vector3 Collider::worldCenter() const {
    return transform().TransformPoint(center_);
}

void Collider::SetTrigger(bool trigger) {
    Set(isTrigger_, trigger);
}

void Collider::SetCenter(Vector3 center) {
    Set(center_, center);
}

// Fields are written behind the setters' backs (loading, cloning), so a visit counts as a change;
// the derived classes' fields are visited after this, but the physics reads them only at its tick.
void Collider::Fields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_);
    v.Field("center", center_);
    physics_.Changed();
}

void Collider::OnEnable() {
    PhysicsSystem::Get().Add(*this);
}

void Collider::OnDisable() {
    // Find can come back null, and then there is nothing to be removed from.
    if (PhysicsSystem* s = PhysicsSystem::Find()) s->Remove(*this);
}

bool BoxCollider::BuildShape(PhysicsShape& out, Vector3 lossyScale) const {
    out.type = PhysicsShape::Type::Box;
    // Abs keeps extents positive under mirroring: size (2, 1, 1) at scale (-3, 1, 1) gives (3,
    // 0.5, 0.5).
    out.halfExtents = Abs(Vector3::Scale(size_, lossyScale)) * 0.5f;
    // The centre keeps the sign of the scale, so mirroring the object mirrors the offset too.
    out.center = Vector3::Scale(center(), lossyScale);
    out.rotation = Quaternion::identity();
    return true;
}

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("size", size_);
}

bool SphereCollider::BuildShape(PhysicsShape& out, Vector3 lossyScale) const {
    Vector3 scale = Abs(lossyScale);
    out.type = PhysicsShape::Type::Sphere;
    out.radius = std::fabs(radius_) * std::max({scale.x, scale.y, scale.z});
    out.center = Vector3::Scale(center(), lossyScale);
    out.rotation = Quaternion::identity();
    return true;
}

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius_);
}

bool CapsuleCollider::BuildShape(PhysicsShape& out, Vector3 lossyScale) const {
    Vector3 scale = Abs(lossyScale);
    // A direction outside 0..2 falls back to y.
    int axis = direction_ < 0 || direction_ > 2 ? 1 : direction_;
    float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    float across = axis == 0   ? std::max(scale.y, scale.z)
                   : axis == 1 ? std::max(scale.x, scale.z)
                               : std::max(scale.x, scale.y);
    out.type = PhysicsShape::Type::Capsule;
    out.direction = axis;
    out.radius = std::fabs(radius_) * across;
    // The height never drops below two radii. With radius 0.5, height 2, axis y and scale (3, 1,
    // 1), the radius becomes 1.5 and the height max(2, 3) = 3, which is a sphere.
    out.height = std::max(std::fabs(height_) * along, 2.0f * out.radius);
    out.center = Vector3::Scale(center(), lossyScale);
    out.rotation = Quaternion::identity();
    return true;
}

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius_);
    v.Field("height", height_);
    v.Field("direction", direction_);
}

}  // namespace engine
