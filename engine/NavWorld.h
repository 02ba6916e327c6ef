// The navigation back-end: a navigation mesh baked from triangles, point
// queries on it, and a crowd of agents that follow paths over it while
// steering around each other.
//
// It knows nothing of scene objects. The navigation system (NavMesh.h) feeds
// it the static scenery as triangles, mirrors each NavMeshAgent as an agent
// handle and copies positions back to transforms. World units and seconds;
// positions are world positions on the mesh surface. Same calls, same results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"

class dtNavMesh;

namespace engine {

struct NavBuildSettings {
    float cellSize = 0.3f;       // horizontal voxel size
    float cellHeight = 0.2f;     // vertical voxel size
    float agentHeight = 2.0f;    // clearance needed under ceilings
    float agentRadius = 0.5f;    // walls are kept this far from the walkable area
    float agentMaxClimb = 0.4f;  // steps up to this height are walkable
    float agentMaxSlope = 45.0f;
    float regionMinSize = 8.0f;  // cells: smaller islands are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
    int tileSize = 64;  // cells per tile side
};

// Triangle soup with a walkable flag per triangle. Unwalkable triangles still
// block (an obstacle's roof never becomes floor).
struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;       // three per triangle
    std::vector<uint8_t> walkable;  // one per triangle

    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, bool walkableSurface);
    // A box given by its centre, rotation and half sizes (world).
    void AddBox(Vector3 center, Quaternion rotation, Vector3 halfExtents, bool walkableSurface);
    bool empty() const { return indices.empty(); }
};

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;         // units per second
    float acceleration = 8.0f;  // units per second squared
    float stoppingDistance = 0.0f;
    bool avoidOthers = true;
};

class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // --- the mesh ---
    // Replaces the mesh. Agents stay and are placed on the new mesh (their
    // paths are planned again). False (and no mesh) when nothing is walkable.
    bool Build(const NavGeometry& geometry, const NavBuildSettings& settings);
    void Clear();
    // The mesh as bytes, and back: Load takes the scenery the bytes were baked from (kept for
    // rebuilding tiles later) and checks that they fit it; false (and no mesh) when they do not.
    // A loaded mesh is the one that was saved, so paths on it are the same.
    std::vector<std::uint8_t> Save() const;
    bool Load(std::span<const std::uint8_t> saved, const NavGeometry& geometry,
              const NavBuildSettings& settings);

    // --- rebuilding part of the mesh ---
    // The scenery fits the current mesh's tiles (it may be rebuilt tile by tile).
    bool Covers(const NavGeometry& geometry) const;
    // Takes changed scenery for the tiles rebuilt from now on; false when it does not fit the
    // current tiles (a full Build is due).
    bool Regrid(const NavGeometry& geometry, const NavBuildSettings& settings);
    // Tiles (by index) whose mesh scenery within the box [lo, hi] may change.
    std::vector<int> TilesTouching(Vector3 lo, Vector3 hi) const;
    // Rebuilds one tile from the current scenery. Agents elsewhere walk on; paths through it are
    // planned again. False when the tile has no walkable floor now.
    bool RebuildTile(int tile);
    // The same rebuild spread over calls: Begin drops any rebuild under way and starts this one
    // (false for a tile out of the grid); each Step carries it one stage further, and the last
    // swaps the new tile in as RebuildTile does. The old tile serves the agents until then. Step is
    // true when no rebuild is under way any more. A change of scenery (Regrid, Build, Load, Clear)
    // drops the rebuild under way: it was cut from the old scenery.
    bool BeginTileRebuild(int tile);
    bool StepTileRebuild();
    bool RebuildingTile() const;

    bool HasMesh() const;
    // The baked mesh as Detour holds it (tests and benchmarks that drive Detour directly); null
    // without a mesh.
    dtNavMesh* DetourMesh();
    int TileCount() const;
    int PolygonCount() const;
    // The closest point of the mesh within maxDistance of p.
    std::optional<Vector3> SamplePosition(Vector3 p, float maxDistance) const;
    // Corner points of the shortest path, start and end included; empty when
    // either end is off the mesh. A target out of reach gives the path to the
    // reachable point closest to it.
    std::vector<Vector3> FindPath(Vector3 from, Vector3 to) const;

    // --- agents (ids are never reused) ---
    using AgentId = uint32_t;
    AgentId AddAgent(Vector3 position, const NavAgentParams& params);
    void RemoveAgent(AgentId id);
    bool Exists(AgentId id) const;
    void SetParams(AgentId id, const NavAgentParams& params);
    // Plans a path to the mesh point nearest to target. False when there is none.
    bool SetDestination(AgentId id, Vector3 target);
    // Forgets the destination; the agent halts.
    void ResetPath(AgentId id);
    // Stopped agents keep their destination and halt at once; resuming walks on.
    void SetStopped(AgentId id, bool stopped);
    // Moves the agent to the mesh point nearest to p without walking; false when there is none.
    bool Warp(AgentId id, Vector3 p);

    // Advances every agent by dt seconds.
    void Update(float dt);

    // Where an agent stands and how it moves, in one look-up: what the navigation system
    // copies to the transforms every frame.
    struct AgentState {
        bool onMesh = false;
        Vector3 position;
        Vector3 velocity;
    };
    AgentState State(AgentId id) const;

    bool IsOnMesh(AgentId id) const;
    Vector3 Position(AgentId id) const;
    Vector3 Velocity(AgentId id) const;
    Vector3 DesiredVelocity(AgentId id) const;
    bool HasDestination(AgentId id) const;
    Vector3 Destination(AgentId id) const;
    bool PathPending(AgentId id) const;
    // The destination is not reachable; the path ends at the closest point.
    bool PathPartial(AgentId id) const;
    // Length of the path left; 0 without a destination.
    float RemainingDistance(AgentId id) const;
    size_t AgentCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
