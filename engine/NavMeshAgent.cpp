/*
 * Connects a component to its entry in the navigation crowd. Enabling registers it with the
 * NavigationSystem, which fills in agent_ and system_; disabling clears both. Orders and queries
 * pass through that handle to the system's NavWorld, and while it is 0 they fall back to a failure
 * or a neutral value.
 */
#include "engine/NavMeshAgent.h"

#include "engine/GameObject.h"
#include "engine/NavMesh.h"

namespace engine {

VEXLINGS_COMPONENT(NavMeshAgent);

void NavMeshAgent::Fields(FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("angularSpeed", angularSpeed);
    v.Field("acceleration", acceleration);
    v.Field("stoppingDistance", stoppingDistance);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("baseOffset", baseOffset);
    v.Field("updatePosition", updatePosition);
    v.Field("updateRotation", updateRotation);
    v.Field("isStopped", isStopped);
}

void NavMeshAgent::OnEnable() {
    NavigationSystem::Get().Add(*this);
}

void NavMeshAgent::OnDisable() {
    // Find rather than Get: disabling without a World must neither trip Get's assertion nor create
    // a system just to leave it.
    if (NavigationSystem* s = NavigationSystem::Find()) s->Remove(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!agent_) return false;
    // The mesh is brought up to date before the target is looked up on it. Refresh then passes on
    // isStopped, since a stopped agent only stores the destination until it is released.
    system_->EnsureBaked();
    system_->Refresh(*this);
    return system_->nav().SetDestination(agent_, target);
}

void NavMeshAgent::ResetPath() {
    if (agent_) system_->nav().ResetPath(agent_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!agent_) return false;
    NavigationSystem& s = *system_;
    s.EnsureBaked();
    if (!s.nav().Warp(agent_, position - Vector3{0, baseOffset, 0})) return false;
    transform().SetPosition(s.nav().Position(agent_) + Vector3{0, baseOffset, 0});
    // Without this the next SyncAgent would see the jump as a move by hand and warp the agent a
    // second time.
    lastWritten_ = transform().position();
    return true;
}

Vector3 NavMeshAgent::destination() const {
    return agent_ ? system_->nav().Destination(agent_) : transform().position();
}

Vector3 NavMeshAgent::velocity() const {
    return agent_ ? system_->nav().Velocity(agent_) : Vector3{};
}

Vector3 NavMeshAgent::desiredVelocity() const {
    return agent_ ? system_->nav().DesiredVelocity(agent_) : Vector3{};
}

float NavMeshAgent::remainingDistance() const {
    return agent_ ? system_->nav().RemainingDistance(agent_) : 0.0f;
}

bool NavMeshAgent::pathPending() const {
    return agent_ && system_->nav().PathPending(agent_);
}

bool NavMeshAgent::hasPath() const {
    return agent_ && system_->nav().HasDestination(agent_);
}

bool NavMeshAgent::isPathPartial() const {
    return agent_ && system_->nav().PathPartial(agent_);
}

bool NavMeshAgent::isOnNavMesh() const {
    return agent_ && system_->nav().IsOnMesh(agent_);
}

}  // namespace engine
