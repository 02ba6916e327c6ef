// NavMeshAgent: walks its object over the navigation mesh towards a
// destination, steering round walls and the other agents (see NavMesh.h for
// when it moves). Settings and isStopped are plain fields read every frame
// (and by the calls below), so `agent->speed = 7; agent->isStopped = false;`
// take effect at once. Units: world units, seconds, degrees.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/NavWorld.h"

namespace engine {

class NavigationSystem;

class NavMeshAgent : public Component {
public:
    // --- settings ---
    float speed = 3.5f;           // top speed
    float angularSpeed = 120.0f;  // turning, degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;  // halts this close to the destination
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;  // the object's origin above the mesh surface
    bool updatePosition = true;
    bool updateRotation = true;
    // Halts at once and holds; the destination is kept, clearing it walks on.
    bool isStopped = false;

    // --- orders ---
    // Plans a walk to the mesh point nearest to target; false when there is none.
    bool SetDestination(Vector3 target);
    // Forgets the destination.
    void ResetPath();
    // Puts the agent on the mesh point nearest to position without walking.
    bool Warp(Vector3 position);

    // --- state ---
    Vector3 destination() const;
    Vector3 velocity() const;
    Vector3 desiredVelocity() const;
    // Length of the walk left; 0 without a destination.
    float remainingDistance() const;
    // The path is still being planned.
    bool pathPending() const;
    bool hasPath() const;
    // The destination cannot be reached; the agent walks to the closest point it can.
    bool isPathPartial() const;
    bool isOnNavMesh() const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavWorld::AgentId agent_ = 0;
    NavigationSystem* system_ = nullptr;  // while agent_ is set: the system that holds it
    Vector3 lastWritten_;                 // where the agent last put its transform
    // The turn towards facedVelocity_ was finished with the transform at facedLocal_ under a parent
    // at facedAbove_ (world rotations).
    bool faced_ = false;
    Vector3 facedVelocity_;
    Quaternion facedLocal_;
    Quaternion facedAbove_;
    bool stoppedApplied_ = false;
    bool warnedOffMesh_ = false;
    bool placedByHand_ = false;
    NavAgentParams applied_;
};

}  // namespace engine
