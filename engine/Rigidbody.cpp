/*
 * Forwards a rigid body's calls to its simulated body, looked up through Live() on each call.
 * While there is none, because no physics system exists or the component is inactive, velocities
 * are held in pending members, forces and torques are dropped, and queries return a neutral value.
 * Position and rotation go through the Transform instead.
 */
#include "engine/Rigidbody.h"

#include "engine/GameObject.h"
#include "engine/Physics.h"

namespace engine {

VEXLINGS_COMPONENT(Rigidbody);

namespace {

// The body in the simulation with this rigid body's settings applied, or 0 while it has none.
PhysicsWorld::BodyId Live(const Rigidbody& r, PhysicsSystem*& system) {
    system = PhysicsSystem::Find();
    // Callers may use `system` only when the returned id is not 0, as it can be null here.
    if (!system || !r.isActiveAndEnabled()) return 0;
    // Refreshing comes before the lookup, so that changed settings are applied to the body whose
    // id is returned. The cast lets const getters share this path.
    system->Refresh(const_cast<Rigidbody&>(r));
    return system->BodyOf(r);
}

}  // namespace

// Fields are written behind the setters' backs (loading, cloning), so a visit counts as a change.
void Rigidbody::Fields(FieldVisitor& v) {
    v.Field("mass", mass_);
    v.Field("drag", drag_);
    v.Field("angularDrag", angularDrag_);
    v.Field("useGravity", useGravity_);
    v.Field("isKinematic", isKinematic_);
    v.Field("constraints", constraints_);
    physics_.Changed();
}

void Rigidbody::OnEnable() {
    PhysicsSystem::Get().Add(*this);
}

void Rigidbody::OnDisable() {
    // Uses Find() and not Get(), as there may be no system left to remove the body from.
    if (PhysicsSystem* s = PhysicsSystem::Find()) s->Remove(*this);
}

Vector3 Rigidbody::velocity() const {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) return s->world().LinearVelocity(id);
    // Reads back what SetVelocity() stored without a live body, or zero when nothing was set.
    return hasPendingVelocity_ ? pendingVelocity_ : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) {
        s->world().SetLinearVelocity(id, v);
        return;
    }
    // Kept for as long as there is no body to take it; a second call overwrites the first.
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

Vector3 Rigidbody::angularVelocity() const {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) return s->world().AngularVelocity(id);
    return hasPendingAngular_ ? pendingAngularVelocity_ : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) {
        s->world().SetAngularVelocity(id, w);
        return;
    }
    pendingAngularVelocity_ = w;
    hasPendingAngular_ = true;
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) return s->world().PointVelocity(id, worldPoint);
    return {};
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    PhysicsSystem* s;
    // Without a live body the force is lost, unlike a velocity, which is kept.
    if (auto id = Live(*this, s)) s->world().AddForce(id, force, mode);
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    // Turned into a world direction first, as AddForce() passes its vector on unconverted.
    AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) s->world().AddForceAtPosition(id, force, worldPoint, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) s->world().AddTorque(id, torque, mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    // Writes the Transform directly, so it takes effect with or without a live body.
    transform().SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
    transform().SetRotation(q);
}

bool Rigidbody::IsSleeping() const {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) return s->world().IsSleeping(id);
    // A body that is not in the simulation counts as awake.
    return false;
}

void Rigidbody::Sleep() {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) s->world().Sleep(id);
}

void Rigidbody::WakeUp() {
    PhysicsSystem* s;
    if (auto id = Live(*this, s)) s->world().WakeUp(id);
}

}  // namespace engine
