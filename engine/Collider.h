// Colliders: the shapes an object has in the physics world.
//
// A collider rides on the nearest Rigidbody of its object or a parent
// (attachedRigidbody) and moves with it; without one it is scenery that stays
// where its transform puts it (moving it by hand is allowed). Sizes are in the
// object's local units and follow its scale. Settings are written through
// setters, which tell the physics system of a real change, so a collider left
// alone costs the physics tick nothing; a change to `radius` or `isTrigger`
// takes effect at the next tick. The object's `layer` decides what it meets
// (Physics::IgnoreLayerCollision) and which queries see it.
//
// Registration: OnEnable adds the collider to the current World's physics
// system, OnDisable removes it (ending its trigger pairs, see Physics.h).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/PhysicsSlot.h"
#include "engine/PhysicsWorld.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    // --- settings ---
    // Reports overlaps through OnTrigger*, never pushes.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset from the object's origin, local units.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);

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

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    Collider(const Collider&) = default;
    // Every setter that changes what the body is made of ends here.
    template <class T>
    void Set(T& field, const T& value) {
        physics_.Set(field, value);
    }

private:
    friend class PhysicsSystem;
    bool isTrigger_ = false;
    Vector3 center_;
    detail::PhysicsSlot<detail::ColliderRec> physics_;  // set while registered
};

class BoxCollider : public Collider {
public:
    // Full edge lengths.
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size) { Set(size_, size); }

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    void Fields(FieldVisitor& v) override;

private:
    Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
public:
    // Scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void SetRadius(float radius) { Set(radius_, radius); }

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    void Fields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { Set(radius_, radius); }
    // End to end, caps included.
    float height() const { return height_; }
    void SetHeight(float height) { Set(height_, height); }
    // Axis: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void SetDirection(int direction) { Set(direction_, direction); }

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;
    void Fields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
