// The navigation mesh of the loaded scenes and the system that moves agents.
//
// The mesh is baked from static scenery: the solid colliders of objects marked
// isStatic that have no Rigidbody. Upward faces of colliders on a walkable
// layer (all layers unless NavMesh::SetWalkableLayers says otherwise) are
// floor; everything else only blocks. The bake happens when first needed and
// again after a scene loads or unloads; other changes of static scenery are
// rebaked at most once per second of real time.
//
//   World: Update pass -> routines -> NavigationSystem::OnFrame(dt):
//     1. bake if due
//     2. agents take their changed settings; an agent whose transform was moved
//        by hand is put there (a leap, a teleport) and left where it was put
//     3. the crowd moves every agent in fixed steps of kStep, steering round
//        walls and each other; a frame shorter than a step may take none
//     4. agents write their positions to their transforms, carried on along
//        their velocity for the time since the last step so that they move
//        every frame, and turn towards their motion; an agent off the mesh
//        warns once and stays put
// Steering at a fixed rate below the frame rate keeps the crowd's cost flat;
// avoidance and corner-cutting need no more than that to look right.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Math.h"
#include "engine/NavWorld.h"
#include "engine/System.h"

namespace engine {

class NavMeshAgent;
class PhysicsSystem;

struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    bool hit = false;
};

namespace NavMesh {
inline constexpr int AllAreas = -1;

// The closest mesh point within maxDistance of sourcePosition.
bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
// Corners of the shortest walk from source to target (both ends included); false when either is off the mesh.
bool CalculatePath(Vector3 source, Vector3 target, std::vector<Vector3>& corners);
// Bakes now from the current scenery.
void Bake();
// Layers whose colliders' tops are floor (default: every layer).
void SetWalkableLayers(int layerMask);
void SetBuildSettings(const NavBuildSettings& settings);
}  // namespace NavMesh

class NavigationSystem : public System {
public:
    // Seconds of game time per crowd step (20 Hz: a 1/60 s frame steps every third frame).
    static constexpr double kStep = 1.0 / 20.0;

    // The current World's system, created on first use.
    static NavigationSystem& Get();
    static NavigationSystem* Find();

    // --- World hooks ---
    void OnFrame(float dt) override;
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloaded(Scene& scene) override;

    // --- agents (NavMeshAgent's OnEnable / OnDisable) ---
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    // Pushes the agent's settings and stop state to the crowd now.
    void Refresh(NavMeshAgent& agent);

    // Bakes when the scenery changed since the last bake (see above).
    void EnsureBaked();
    void Bake();

    NavWorld& nav() { return nav_; }
    NavBuildSettings settings;
    int walkableLayers = -1;

private:
    // The World's physics, looked up once it exists (systems live as long as their World).
    PhysicsSystem* Physics();
    NavAgentParams ParamsOf(const NavMeshAgent& agent) const;
    void SyncAgent(NavMeshAgent& agent);
    // sinceStep: game seconds since the crowd last stepped (less than kStep).
    void WriteBack(NavMeshAgent& agent, float dt, float sinceStep);
    // Turns the agent's transform towards its motion by at most angularSpeed * dt degrees.
    void Turn(NavMeshAgent& agent, Vector3 velocity, float dt);

    NavWorld nav_;
    PhysicsSystem* physics_ = nullptr;
    std::map<uint64_t, NavMeshAgent*> agents_;  // by component id: creation order
    uint64_t bakedVersion_ = 0;
    bool baked_ = false;
    bool scenesChanged_ = true;
    uint64_t sceneSignature_ = 0;
    double lastBakeTime_ = -1e9;
    double sinceStep_ = 0;  // game time not yet stepped by the crowd
};

}  // namespace engine
