// Rigidbody: puts an object under the physics simulation.
//
// Dynamic bodies are moved by gravity, forces and contacts, and the physics
// tick writes their poses to the transform. Kinematic bodies (isKinematic)
// follow their transform (moved by code or navigation) and push dynamic bodies
// out of the way. The colliders of the object and of its children without a
// Rigidbody of their own make up its shape.
//
// Settings go through setters that tell the physics system of a real change;
// it applies them at the next tick, and before any call below, so
// `rigid->SetKinematic(true); rigid->SetVelocity(v);` behaves as written. A
// rigid body left alone costs the tick no comparison. State (velocity, forces,
// sleep) goes through the calls. Units:
// kilograms, world units, seconds; angular velocity in radians per second.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/PhysicsSlot.h"
#include "engine/PhysicsWorld.h"

namespace engine {

// Bits of Rigidbody::constraints: frozen world axes.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    // --- settings ---
    float mass() const { return mass_; }
    void SetMass(float mass) { Set(mass_, mass); }
    // The velocity shrinks by 1 / (1 + drag * dt) per tick.
    float drag() const { return drag_; }
    void SetDrag(float drag) { Set(drag_, drag); }
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { Set(angularDrag_, drag); }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use) { Set(useGravity_, use); }
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic) { Set(isKinematic_, kinematic); }
    // Bits of RigidbodyConstraints.
    int constraints() const { return constraints_; }
    void SetConstraints(int constraints) { Set(constraints_, constraints); }

    // --- state ---
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    // The transform's placement (the body's pose as of the last tick).
    Vector3 position() const;
    Quaternion rotation() const;
    // Velocity of a world point fixed to the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // --- forces (dynamic bodies only; see ForceMode) ---
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    // Moves the body: a kinematic body travels there during the next tick,
    // pushing what is in the way; a dynamic one jumps there keeping its velocity.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    template <class T>
    void Set(T& field, const T& value) {
        physics_.Set(field, value);
    }

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = RigidbodyConstraints::None;
    // What was asked of the body before it existed in the simulation; applied when it is made.
    Vector3 pendingVelocity_, pendingAngularVelocity_;
    bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
    detail::PhysicsSlot<detail::RigidRec> physics_;  // set while registered
};

}  // namespace engine
