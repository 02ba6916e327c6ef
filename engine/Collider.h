// Colliders: the shapes an object has in the physics world.
//
// A collider rides on the nearest Rigidbody of its object or a parent
// (attachedRigidbody) and moves with it; without one it is scenery that stays
// where its transform puts it (moving it by hand is allowed). Sizes are in the
// object's local units and follow its scale. All settings are plain fields:
// the physics system reads them every physics tick, so changing `radius` or
// `isTrigger` takes effect at the next tick. The object's `layer` decides what
// it meets (Physics::IgnoreLayerCollision) and which queries see it.
//
// Registration: OnEnable adds the collider to the current World's physics
// system, OnDisable removes it (ending its trigger pairs, see Physics.h).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/PhysicsWorld.h"

namespace engine {

class Rigidbody;

// Everything a collider's body is made from besides its transforms: compared from one physics tick
// to the next, so a change to a plain field is seen without rebuilding the shape to find out.
struct ColliderSettings {
    Vector3 center, size;
    float radius = 0, height = 0;
    int direction = 0, layer = 0;
    bool isTrigger = false, isStatic = false;
    bool operator==(const ColliderSettings&) const = default;
};

class Collider : public Component {
public:
    // --- settings ---
    bool isTrigger = false;  // reports overlaps through OnTrigger*, never pushes
    Vector3 center;          // offset from the object's origin, local units

    // --- state ---
    // The rigid body it moves with, or nullptr for scenery.
    Rigidbody* attachedRigidbody() const;
    // World centre of the shape.
    Vector3 worldCenter() const;

    // The shape in the object's own frame (sizes scaled, centre offset applied);
    // false when it has none in the simulation (wheels). key and layer are left to the caller.
    bool BuildShape(PhysicsShape& out) const { return BuildShape(out, transform().lossyScale()); }
    // The same with the object's lossyScale already known (the physics system keeps it).
    virtual bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const = 0;
    // The settings as they stand; the base fills in its own and its object's.
    virtual ColliderSettings Settings() const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    Collider(const Collider&) = default;
};

class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::one();  // full edge lengths

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    ColliderSettings Settings() const override;
    void Fields(FieldVisitor& v) override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    ColliderSettings Settings() const override;
    void Fields(FieldVisitor& v) override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis: 0 x, 1 y, 2 z

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    ColliderSettings Settings() const override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
