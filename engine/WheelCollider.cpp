/*
 * Holds the car up, drives it and stops it sliding sideways with one ray per wheel instead of a
 * solid shape. Enabling registers the wheel with the PhysicsSystem, whose calls to Simulate turn
 * the settings and driving inputs into forces on the attached Rigidbody. Simulate leaves behind
 * the contact, hub drop, speed and spin that GetGroundHit and GetWorldPose report, so those
 * describe the last tick.
 */
#include "engine/WheelCollider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"

namespace engine {

VEXLINGS_COMPONENT(WheelCollider);

void JointSpring::Fields(FieldVisitor& v) {
    v.Field("spring", spring);
    v.Field("damper", damper);
}

void WheelFrictionCurve::Fields(FieldVisitor& v) {
    v.Field("stiffness", stiffness);
}

void WheelCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius);
    v.Field("suspensionDistance", suspensionDistance);
    v.Field("suspensionSpring", suspensionSpring);
    v.Field("forwardFriction", forwardFriction);
    v.Field("sidewaysFriction", sidewaysFriction);
    v.Field("groundMask", groundMask);
    v.Field("motorTorque", motorTorque);
    v.Field("brakeTorque", brakeTorque);
    v.Field("steerAngle", steerAngle);
}

void WheelCollider::OnEnable() {
    Collider::OnEnable();
    PhysicsSystem::Get().Add(*this);
}

void WheelCollider::OnDisable() {
    // Unregistering comes before the base class's OnDisable, the reverse of OnEnable; with no
    // PhysicsSystem there is nothing to leave.
    if (PhysicsSystem* s = PhysicsSystem::Find()) s->Remove(*this);
    Collider::OnDisable();
    grounded_ = false;
}

bool WheelCollider::BuildShape(PhysicsShape&, Vector3) const {
    return false;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // Leaves hit untouched when the wheel is off the ground, so callers must test the result.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Quaternion mount = transform().rotation();
    position = transform().position() + mount * Vector3::down() * hubDrop_;
    // Read right to left: spin about the axle, then steering, then the mount, so the axle turns
    // with the steering.
    rotation = mount * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
               Quaternion::AngleAxis(spinDegrees_, Vector3::right());
}

void WheelCollider::Simulate(PhysicsSystem& system, float dt, int wheelsOnBody) {
    grounded_ = false;
    hit_ = {};
    float r = std::max(radius, 0.01f);
    float travel = std::max(suspensionDistance, 0.0f);
    // Until the ray finds ground, the hub hangs at full travel.
    hubDrop_ = travel;
    Rigidbody* rb = attachedRigidbody();
    PhysicsWorld::BodyId body = rb ? system.BodyOf(*rb) : 0;
    if (!body || rb->isKinematic() || dt <= 0.0f) return;
    PhysicsWorld& world = system.world();

    Quaternion mount = transform().rotation();
    Vector3 up = mount * Vector3::up();
    Vector3 origin = transform().position();
    auto ground =
        system.Raycast(origin, -up, travel + r, groundMask, QueryTriggerInteraction::Ignore, rb->id());
    if (!ground) {
        compression_ = 0.0f;
        // Off the ground the wheel keeps spinning at its last rpm_.
        spinDegrees_ = Mathf::Repeat(spinDegrees_ + rpm_ * 6.0f * dt, 360.0f);
        return;
    }
    grounded_ = true;
    hubDrop_ = std::max(ground->distance - r, 0.0f);
    // With radius 0.5, travel 0.3 and ground at 0.7, the hub drops 0.2 and the spring is
    // compressed by 0.1.
    float compression = Mathf::Clamp(travel + r - ground->distance, 0.0f, travel);
    float compressionSpeed = (compression - compression_) / dt;
    compression_ = compression;
    // On rebound the damper works against the spring, but the floor at zero keeps the wheel from
    // pulling the car down.
    float springForce =
        std::max(0.0f, suspensionSpring.spring * compression + suspensionSpring.damper * compressionSpeed);

    float mass = std::max(rb->mass(), 1e-3f);
    float share = mass / static_cast<float>(std::max(wheelsOnBody, 1));
    // A car held at its height cannot load its springs; its weight is spread evenly instead.
    bool heightFree = (rb->constraints() & RigidbodyConstraints::FreezePositionY) == 0;
    float load = heightFree ? springForce : share * world.Gravity().magnitude();
    if (heightFree && springForce > 0.0f)
        world.AddForceAtPosition(body, up * springForce, origin, ForceMode::Force);

    Vector3 n = ground->normal;
    Quaternion wheel = mount * Quaternion::AngleAxis(steerAngle, Vector3::up());
    Vector3 forward = Vector3::ProjectOnPlane(wheel * Vector3::forward(), n).normalized();
    Vector3 side = Vector3::ProjectOnPlane(wheel * Vector3::right(), n).normalized();
    Vector3 v = world.PointVelocity(body, ground->point);
    float rolling = Vector3::Dot(v, forward);
    float slip = Vector3::Dot(v, side);

    float drive = motorTorque / r;
    if (brakeTorque > 0.0f && rolling != 0.0f) {
        float stop = std::fabs(rolling) * share / dt;  // no more than what halts the wheel this tick
        drive -= Mathf::Sign(rolling) * std::min(brakeTorque / r, stop);
    }
    float longLimit = std::max(forwardFriction.stiffness, 0.0f) * load;
    float sideLimit = std::max(sidewaysFriction.stiffness, 0.0f) * load;
    drive = Mathf::Clamp(drive, -longLimit, longLimit);
    // For a slip of 0.5, a share of 300 and dt 0.02, cancelling takes 7500 N, used in full only if
    // sideLimit allows it.
    float grip = Mathf::Clamp(-slip * share / dt, -sideLimit, sideLimit);
    // Pushing at the hub rather than the contact keeps a free car from rolling over.
    world.AddForceAtPosition(body, forward * drive + side * grip, origin - up * hubDrop_, ForceMode::Force);

    hit_.collider = ground->collider;
    hit_.point = ground->point;
    hit_.normal = n;
    hit_.force = load;
    // The speed follows the ground, not the torque: rolling at 3.14 on radius 0.5 is one turn a
    // second, so 60 rpm, or 360 degrees a second at 6 per rpm.
    rpm_ = rolling / (2.0f * Mathf::PI * r) * 60.0f;
    spinDegrees_ = Mathf::Repeat(spinDegrees_ + rpm_ * 6.0f * dt, 360.0f);
}

}  // namespace engine
