// The navigation mesh of the loaded scenes and the system that moves agents.
//
// The mesh is baked from static scenery: the solid colliders of objects marked
// isStatic that have no Rigidbody. Upward faces of colliders on a walkable
// layer (all layers unless NavMesh::SetWalkableLayers says otherwise) are
// floor; everything else only blocks. The whole mesh is baked when first
// needed and again after a scene loads or unloads (at once, as part of the
// load). With a cache folder set, a whole bake first looks for the mesh of the
// same scenery and settings there and stores what it baked (NavMeshCache.h).
// Other changes of static scenery are looked at at most once per second of
// real time, and rebuild only the tiles the changed colliders touch, one tile at a
// time in stages over frames (kTileStagesPerFrame); the old tile serves until the new
// one is in, and agents elsewhere walk on meanwhile.
//
//   World: Update pass -> routines -> NavigationSystem::OnFrame(dt):
//     1. bake if due, or rebuild the next changed tiles
//     2. agents take their changed settings; an agent whose transform was moved
//        by hand is put there (a leap, a teleport) and left where it was put
//     3. the crowd moves every agent in fixed steps of kStep, steering round
//        walls and each other (an agent far from its destination plans its
//        steering on every other step); a frame shorter than a step may take none
//     4. agents write their positions to their transforms, carried on along
//        their velocity for the time since the last step so that they move
//        every frame, and turn towards their motion; an agent off the mesh
//        warns once and stays put
// Steering at a fixed rate below the frame rate keeps the crowd's cost flat;
// avoidance and corner-cutting need no more than that to look right.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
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
    // Seconds of game time per crowd step (15 Hz: a 1/60 s frame steps every fourth frame).
    static constexpr double kStep = 1.0 / 15.0;
    // Stages of a tile rebuild run per frame after scenery changed in place: a whole tile costs
    // several milliseconds, a stage a fraction of one. A tile takes about ten frames.
    static constexpr int kTileStagesPerFrame = 1;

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
    // Where whole bakes are kept (the application's cache folder); empty: nowhere.
    std::string cacheDirectory;

    // --- what the last bakes did (tests, benchmarks) ---
    bool lastBakeFromCache() const { return lastBakeFromCache_; }
    int wholeBakes() const { return wholeBakes_; }
    int tilesRebuilt() const { return tilesRebuilt_; }
    std::size_t tilesPending() const { return pending_.size(); }

private:
    // One static collider as the mesh sees it: a solid box.
    struct Piece {
        Vector3 center;
        Quaternion rotation;
        Vector3 half;
        bool walkable = false;
        bool operator==(const Piece&) const = default;
    };
    using Pieces = std::vector<std::pair<uint64_t, Piece>>;  // by collider id, in the physics' order

    Pieces CollectScenery() const;
    static NavGeometry GeometryOf(const Pieces& pieces);
    // Changed scenery within the current tiles: queues the tiles it touches; false when a whole
    // bake is due instead.
    bool QueueChangedTiles(Pieces pieces);
    void RebuildPendingTiles();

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
    double sinceStep_ = 0;      // game time not yet stepped by the crowd
    Pieces bakedPieces_;        // the scenery the mesh (or its queued tiles) stands for
    std::vector<int> pending_;  // tiles to rebuild, in order
    bool lastBakeFromCache_ = false;
    int wholeBakes_ = 0;
    int tilesRebuilt_ = 0;
};

}  // namespace engine
