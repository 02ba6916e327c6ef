// NavCrowd: the crowd of agents that NavWorld moves over its mesh. It keeps Detour's crowd rules
// (the agent record, its corridor and wall boundary, the path planning in two stages, the steering,
// the sampled avoidance and the collision pushes) but does the per-step work itself, so that it can
// skip what did not change:
//   - neighbour candidates come from a sorted grid, met in the order Detour's hashed one meets them;
//   - paths and wall boundaries are checked for stale polygons only after tiles changed
//     (MeshChanged), since nothing else makes a polygon go;
//   - the portals an agent's corridor crosses are kept between steps, so its next corners cost the
//     funnel walk alone while the corridor holds the same polygons;
//   - an agent that stood still keeps its place on the mesh without a new surface walk.
//
// NavWorld owns one per mesh, calls its orders between steps and Update(dt) once per step.
// Agents live in fixed slots (ids 0 .. capacity-1), stepped in slot order.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathQueue.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class NavCrowd {
public:
    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // False when the queries cannot be made on the mesh.
    bool Init(int capacity, float maxAgentRadius, dtNavMesh* mesh);
    int Capacity() const { return capacity_; }

    // Avoidance settings by kind (dtCrowdAgentParams::obstacleAvoidanceType).
    dtObstacleAvoidanceParams& AvoidanceParams(int type);
    // Half sizes of the box in which agents and their targets are placed on the mesh.
    const float* PlacementExtents() const { return placementExtents_; }

    // The free slot the agent got, -1 when all are taken. Off the mesh it stands invalid.
    int AddAgent(const float* pos, const dtCrowdAgentParams& params);
    void RemoveAgent(int idx);
    void UpdateAgentParameters(int idx, const dtCrowdAgentParams& params);
    const dtCrowdAgent* Agent(int idx) const { return &agents_[idx]; }
    dtCrowdAgent* EditableAgent(int idx);

    bool RequestMoveTarget(int idx, dtPolyRef ref, const float* pos);
    bool RequestMoveVelocity(int idx, const float* vel);
    bool ResetMoveTarget(int idx);

    // Tiles came or went: every path and wall boundary is checked on the next step.
    void MeshChanged() { meshChanged_ = true; }

    // step: the number of this step, which picks whose turn it is to look for a shortcut.
    void Update(float dt, std::uint64_t step);

    // Agents with DT_CROWD_OPTIMIZE_VIS look for a shortcut along their path (a ray cast) on every
    // shortcutEvery-th step only, taking turns by slot.
    int shortcutEvery = 1;
    // Agents farther than this from their target plan their steering (corners, the desired and the
    // avoiding velocity) on every other step only, taking turns by slot; they still find their
    // neighbours, move, push apart and follow the mesh on every step. 0: everyone plans every step.
    float farPlanDistance = 0;

    // The corners of the agent's path ahead, at most max, as dtPathCorridor::findCorners gives them.
    int PathCorners(int idx, float* verts, unsigned char* flags, dtPolyRef* polys, int max) const;

    // Work done so far (benchmarks): corner searches, and the portals they had to look up.
    struct Stats {
        long long cornerSearches = 0;
        long long portalLookups = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    struct Portal {
        float left[3], right[3];
        bool ok = false;  // false: the two polygons do not meet (the corner search stops there)
    };
    // What an agent's corridor looked like at its last corner search.
    struct PortalCache {
        std::vector<dtPolyRef> path;
        std::vector<Portal> portals;  // portals[i]: from path[i] to path[i + 1]
    };

    void CheckPathValidity(float dt);
    void UpdateMoveRequests();
    void StartPathSearches();
    void TakePathResults();
    void UpdateTopology(float dt);
    void BuildGrid();
    int QueryGrid(float minX, float minY, float maxX, float maxY, int* out);
    void FindNeighbours();
    void ChoosePlanners(std::uint64_t step);
    void FindCorners(std::uint64_t step);
    void Steer();
    void PlanVelocities();
    void Integrate(float dt);
    void ResolveCollisions();
    void MoveAlongMesh();

    bool RequestReplan(int idx, dtPolyRef ref, const float* pos);
    // The agent's next corners along its corridor, as dtPathCorridor::findCorners gives them.
    int Corners(int idx);
    // The straight path through the corridor's polygons, funnelled over the cached portals.
    int StraightPath(int idx, const float* start, const float* end, float* verts, unsigned char* flags,
                     dtPolyRef* refs, int max);
    void AlignPortals(PortalCache& cache, const dtPolyRef* path, int npath);
    const Portal& PortalAt(PortalCache& cache, int i);

    int capacity_ = 0;
    std::unique_ptr<dtCrowdAgent[]> agents_;
    std::vector<PortalCache> portals_;  // per slot
    PortalCache spare_;
    std::vector<int> active_;  // slots of the active agents, in slot order
    std::vector<char> plans_;  // per slot: plans its steering this step
    // The neighbour grid of the step: (cell, agent's place in active_) pairs sorted by cell.
    struct Binned {
        std::int64_t cell;
        int agent;
    };
    std::vector<Binned> cells_;
    float cellSize_ = 1;
    std::vector<unsigned> seen_;  // per place in active_: the query that last took it
    unsigned stamp_ = 0;
    // Per slot: where the last walk over the surface left the agent, and on which polygon.
    struct Moved {
        bool valid = false;
        float pos[3] = {0, 0, 0};
        dtPolyRef ref = 0;
    };
    std::vector<Moved> lastMoved_;
    dtPathQueue pathQueue_;
    dtObstacleAvoidanceParams avoidance_[DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
    dtObstacleAvoidanceQuery* obstacles_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    std::vector<dtPolyRef> pathResult_;
    float placementExtents_[3] = {0, 0, 0};
    bool meshChanged_ = false;
    Stats stats_;
};

}  // namespace engine
