// WheelCollider: a ray-cast wheel that drives, brakes and steers the Rigidbody
// it rides on (a car). Put it on a child object at the wheel's mounting point;
// each physics tick, before the simulation step, it casts a ray down the car's
// up axis for the suspension and pushes the car at the contact:
//   - suspension: spring and damper along the car's up axis (only felt when
//     the car may move vertically);
//   - drive: motorTorque / radius along the wheel's rolling direction, braking
//     by brakeTorque / radius against the rolling speed;
//   - grip: the sideways slip is cancelled within a tick, both forces capped by
//     friction times the wheel's share of the car's weight.
// Torques in newton metres, angles in degrees, lengths in world units.
#pragma once

#include "engine/Collider.h"

namespace engine {

class PhysicsSystem;

struct JointSpring {
    float spring = 35000.0f;  // newtons per unit of compression
    float damper = 4500.0f;   // newtons per unit per second
    void Fields(FieldVisitor& v);
};

struct WheelFrictionCurve {
    float stiffness = 1.0f;  // friction coefficient of the tyre on the ground
    void Fields(FieldVisitor& v);
};

struct WheelHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float force = 0;  // load on the wheel, newtons
};

class WheelCollider : public Collider {
public:
    // --- settings ---
    float radius = 0.5f;
    float suspensionDistance = 0.3f;  // travel below the mounting point
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    int groundMask = -1;  // layers the wheel rolls on

    // --- driving inputs, read every physics tick ---
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;  // about the car's up axis, positive turns right

    // --- state ---
    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    bool GetGroundHit(WheelHit& hit) const;
    // Where the wheel's visual belongs: the hub on the suspension, turned by
    // steering and rolled by its spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    using Collider::BuildShape;
    bool BuildShape(PhysicsShape& out, Vector3 lossyScale) const override;  // none: the wheel is a ray
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    // Called by the physics system once per tick before the step.
    void Simulate(PhysicsSystem& system, float dt, int wheelsOnBody);

    bool grounded_ = false;
    WheelHit hit_;
    float compression_ = 0.0f;  // 0 .. suspensionDistance
    float hubDrop_ = 0.0f;      // hub below the mounting point
    float rpm_ = 0.0f;
    float spinDegrees_ = 0.0f;
};

}  // namespace engine
