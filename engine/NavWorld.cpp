#include "engine/NavWorld.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/NavCrowd.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxStraightPath = 256;
constexpr int kInitialCrowdCapacity = 128;
constexpr float kCrowdMaxRadius = 2.0f;
// Bakes are bounded: scenery wider than kMaxExtent is refused, and more than
// kMaxCells cells (about 600 x 600 units at the usual cell size) coarsen the cells.
constexpr float kMaxExtent = 1.0e5f;
constexpr float kMaxCells = 4.0e6f;
// Destinations are looked for this far around the requested point (half sizes).
constexpr float kTargetExtents[3] = {4.0f, 8.0f, 4.0f};
// A destination that moved less than this slides the current path instead of planning a new one.
constexpr float kSlideTargetDistance = 1.0f;
// Agents steer round the others and the walls within this many of their radii. The six nearest
// others, all an agent heeds, are well inside it in a horde.
constexpr float kNeighbourRange = 6.0f;
// Each agent looks for a shortcut along its path (a ray cast) on every kShortcutEvery-th crowd step,
// the agents taking turns: a shortcut found a few steps late is one the path's corners already hug.
constexpr int kShortcutEvery = 3;
// Agents farther than this from their destination plan their steering on every other crowd step: a
// zombie that far from its prey walks a straight line through the horde, and its motion, its pushes
// and its walls still step at the crowd's rate.
constexpr float kFarPlanDistance = 20.0f;
// Destinations looked up since the last crowd step that are remembered: a horde chases a handful of
// prey, so most agents ask for a point another one just asked for.
constexpr std::size_t kMaxTargetLookups = 64;

Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
void Put(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using NavMeshPtr = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;

struct TileData {
    unsigned char* data = nullptr;
    int size = 0;
};

rcConfig TileConfig(const NavBuildSettings& s, const float* tileMin, const float* tileMax) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    float border = cfg.borderSize * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;
    return cfg;
}

// One tile of the mesh built from the triangles that may touch it, a stage per Step: a rebuild
// while the game runs spreads its cost over frames, keeping what each stage made for the next.
// A whole bake steps it through at once; both give the same tile.
class TileBake {
public:
    TileBake(const NavBuildSettings& s, const float* tileMin, const float* tileMax, int tx, int ty)
        : s_(s), cfg_(TileConfig(s, tileMin, tileMax)), tx_(tx), ty_(ty) {}

    // Runs the next stage. The triangles are read by the first stage only. True when the tile is
    // finished (Take gives it; null data when the tile has no floor or a stage failed).
    bool Step(const float* verts, int nverts, const std::vector<int>& tris,
              const std::vector<unsigned char>& areas) {
        if (done()) return true;
        const Stage at = stage_;
        stage_ = static_cast<Stage>(static_cast<int>(stage_) + 1);
        if (!Run(at, verts, nverts, tris, areas)) stage_ = Stage::kDone;
        return done();
    }
    bool done() const { return stage_ == Stage::kDone; }
    TileData Take() { return std::exchange(out_, {}); }
    ~TileBake() {
        if (out_.data) dtFree(out_.data);
    }
    TileBake(const TileBake&) = delete;
    TileBake& operator=(const TileBake&) = delete;

private:
    // Stages in the order they run; each is a few milliseconds at most on a full tile.
    enum class Stage {
        kRasterize,
        kCompact,
        kErode,
        kDistance,
        kRegions,
        kContours,
        kPolys,
        kDetail,
        kData,
        kDone
    };

    bool Run(Stage at, const float* verts, int nverts, const std::vector<int>& tris,
             const std::vector<unsigned char>& areas) {
        switch (at) {
            case Stage::kRasterize:
                return Rasterize(verts, nverts, tris, areas);
            case Stage::kCompact:
                rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *solid_);
                rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_);
                rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *solid_);
                chf_.reset(rcAllocCompactHeightfield());
                if (!chf_ || !rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb,
                                                        *solid_, *chf_))
                    return false;
                solid_.reset();
                return true;
            case Stage::kErode:
                return rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *chf_);
            case Stage::kDistance:
                return rcBuildDistanceField(&ctx_, *chf_);
            case Stage::kRegions:
                return rcBuildRegions(&ctx_, *chf_, cfg_.borderSize, cfg_.minRegionArea,
                                      cfg_.mergeRegionArea);
            case Stage::kContours:
                cset_.reset(rcAllocContourSet());
                return cset_ &&
                       rcBuildContours(&ctx_, *chf_, cfg_.maxSimplificationError, cfg_.maxEdgeLen, *cset_) &&
                       cset_->nconts != 0;
            case Stage::kPolys:
                pmesh_.reset(rcAllocPolyMesh());
                return pmesh_ && rcBuildPolyMesh(&ctx_, *cset_, cfg_.maxVertsPerPoly, *pmesh_);
            case Stage::kDetail:
                dmesh_.reset(rcAllocPolyMeshDetail());
                return dmesh_ && rcBuildPolyMeshDetail(&ctx_, *pmesh_, *chf_, cfg_.detailSampleDist,
                                                       cfg_.detailSampleMaxError, *dmesh_);
            case Stage::kData:
                return CreateData();
            case Stage::kDone:
                break;
        }
        return false;
    }

    bool Rasterize(const float* verts, int nverts, const std::vector<int>& tris,
                   const std::vector<unsigned char>& areas) {
        // Only the triangles whose footprint meets the tile and its border.
        std::vector<int> local;
        std::vector<unsigned char> localAreas;
        for (size_t t = 0; t < areas.size(); ++t) {
            const float* a = &verts[tris[t * 3] * 3];
            const float* b = &verts[tris[t * 3 + 1] * 3];
            const float* c = &verts[tris[t * 3 + 2] * 3];
            float minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
            float minZ = std::min({a[2], b[2], c[2]}), maxZ = std::max({a[2], b[2], c[2]});
            if (maxX < cfg_.bmin[0] || minX > cfg_.bmax[0] || maxZ < cfg_.bmin[2] || minZ > cfg_.bmax[2])
                continue;
            local.insert(local.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
            localAreas.push_back(areas[t]);
        }
        if (local.empty()) return false;
        solid_.reset(rcAllocHeightfield());
        return solid_ &&
               rcCreateHeightfield(&ctx_, *solid_, cfg_.width, cfg_.height, cfg_.bmin, cfg_.bmax, cfg_.cs,
                                   cfg_.ch) &&
               rcRasterizeTriangles(&ctx_, verts, nverts, local.data(), localAreas.data(),
                                    static_cast<int>(localAreas.size()), *solid_, cfg_.walkableClimb);
    }

    bool CreateData() {
        if (pmesh_->npolys == 0) return false;
        for (int i = 0; i < pmesh_->npolys; ++i) {
            pmesh_->flags[i] = kWalkFlag;
            pmesh_->areas[i] = 0;
        }
        dtNavMeshCreateParams params{};
        params.verts = pmesh_->verts;
        params.vertCount = pmesh_->nverts;
        params.polys = pmesh_->polys;
        params.polyAreas = pmesh_->areas;
        params.polyFlags = pmesh_->flags;
        params.polyCount = pmesh_->npolys;
        params.nvp = pmesh_->nvp;
        params.detailMeshes = dmesh_->meshes;
        params.detailVerts = dmesh_->verts;
        params.detailVertsCount = dmesh_->nverts;
        params.detailTris = dmesh_->tris;
        params.detailTriCount = dmesh_->ntris;
        params.walkableHeight = s_.agentHeight;
        params.walkableRadius = s_.agentRadius;
        params.walkableClimb = s_.agentMaxClimb;
        params.tileX = tx_;
        params.tileY = ty_;
        params.tileLayer = 0;
        rcVcopy(params.bmin, pmesh_->bmin);
        rcVcopy(params.bmax, pmesh_->bmax);
        params.cs = cfg_.cs;
        params.ch = cfg_.ch;
        params.buildBvTree = true;
        return dtCreateNavMeshData(&params, &out_.data, &out_.size);
    }

    rcContext ctx_{false};
    NavBuildSettings s_;
    rcConfig cfg_;
    int tx_, ty_;
    Stage stage_ = Stage::kRasterize;
    HeightfieldPtr solid_;
    CompactPtr chf_;
    ContourPtr cset_;
    PolyMeshPtr pmesh_;
    DetailPtr dmesh_;
    TileData out_;
};

}  // namespace

void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c, bool walkableSurface) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    walkable.push_back(walkableSurface ? 1 : 0);
}

void NavGeometry::AddBox(Vector3 center, Quaternion rotation, Vector3 h, bool walkableSurface) {
    Vector3 corner[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corner[i] = center + rotation * local;
    }
    // Faces as corner quads; each triangle is turned so its normal points out of the box,
    // which is what the walkable-slope test expects.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : kFaces) {
        Vector3 q[4] = {corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]};
        Vector3 faceCenter = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
        for (int t = 0; t < 2; ++t) {
            Vector3 a = q[0], b = q[1 + t], c = q[2 + t];
            Vector3 n = Vector3::Cross(b - a, c - a);
            if (Vector3::Dot(n, faceCenter - center) < 0.0f) std::swap(b, c);
            AddTriangle(a, b, c, walkableSurface);
        }
    }
}

struct NavWorld::Impl {
    struct Agent {
        NavAgentParams params;
        int idx = -1;  // slot in the crowd, -1 when not placed on a mesh
        Vector3 position;
        bool hasDestination = false;
        Vector3 destination;
        bool stopped = false;
        bool holding = false;  // within stopping distance: halted, still heading for the destination
        // A small move of the destination waiting for the next crowd step: only the last one of the
        // frames between two steps matters, so the path's end slides once per step.
        bool slidePending = false;
        Vector3 slideTo;  // the mesh point nearest to the destination
    };

    // The scenery's triangles as the builder takes them, kept for rebuilding single tiles.
    struct Soup {
        std::vector<float> verts;
        std::vector<int> tris;
        std::vector<unsigned char> areas;
    };
    // How the mesh is cut into tiles, fixed at a full bake.
    struct Grid {
        NavBuildSettings settings;  // as baked: cells may have been coarsened
        float bmin[3] = {0, 0, 0};
        float bmax[3] = {0, 0, 0};  // scenery reaching above bmax[1] needs a whole bake
        float tileWorld = 0;
        int tw = 0, th = 0;
        int tileBits = 0, polyBits = 0;
    };
    struct TileBuild {
        unsigned char* data = nullptr;
        int size = 0;
    };

    NavMeshPtr mesh;
    Soup soup;
    Grid grid;
    float climb = 0;  // the mesh's walkable climb
    QueryPtr query;
    std::unique_ptr<NavCrowd> crowd;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    std::map<AgentId, Agent> agents;
    AgentId nextId = 1;

    // Nearest mesh points of destinations asked for since the last crowd step (ref 0: none).
    // Forgotten on every step and with the mesh.
    struct TargetLookup {
        Vector3 point;
        dtPolyRef ref = 0;
        Vector3 on;
    };
    std::vector<TargetLookup> targetLookups;
    std::uint64_t steps = 0;  // crowd steps so far

    // The tile rebuild under way in stages, if any: the old tile stays in use until it finishes.
    std::unique_ptr<TileBake> staged;
    int stagedTile = -1;

    Impl() {
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
    }

    // The triangles and the tile grid of the scenery; false when it cannot be baked.
    static bool Prepare(const NavGeometry& geometry, const NavBuildSettings& settings, Soup& soup,
                        Grid& grid);
    TileBuild BakeTile(int tx, int ty) const;
    std::unique_ptr<TileBake> StartBake(int tx, int ty) const;
    // One stage of the bake on the current scenery; true when it is finished.
    bool StepBake(TileBake& bake) const;
    // Puts the fresh tile (or none) in the place of the tile at (tx, ty); true when one was added.
    bool SwapTile(int tx, int ty, TileBuild fresh);
    NavMeshPtr EmptyMesh() const;
    // Makes `fresh` the mesh, with a query on it and every agent placed on it.
    bool Install(NavMeshPtr fresh);

    // After a tile changed: agents it left without a polygon, and agents that had none, are placed
    // again where they stand; the crowd itself plans again the paths that crossed it.
    void ReplaceStranded() {
        if (!crowd) return;
        for (auto& [id, a] : agents) {
            if (a.idx >= 0) {
                const dtCrowdAgent* ag = crowd->Agent(a.idx);
                if (ag->state != DT_CROWDAGENT_STATE_INVALID &&
                    query->isValidPolyRef(ag->corridor.getFirstPoly(), &filter))
                    continue;
                a.position = V(ag->npos);
                crowd->RemoveAgent(a.idx);
                a.idx = -1;
            }
            Place(a);
        }
    }

    Agent& Get(AgentId id) {
        auto it = agents.find(id);
        assert(it != agents.end() && "unknown navigation agent");
        return it->second;
    }
    const Agent& Get(AgentId id) const {
        auto it = agents.find(id);
        assert(it != agents.end() && "unknown navigation agent");
        return it->second;
    }

    bool Nearest(Vector3 p, const float* extents, dtPolyRef& ref, Vector3& out) const {
        if (!query) return false;
        float pos[3], nearest[3];
        Put(p, pos);
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, nearest)) || ref == 0)
            return false;
        out = V(nearest);
        return true;
    }

    // The polygon right under p within climbing height. The wide search of the destination extents
    // favours such a polygon over any other and keeps the first it meets; every such polygon lies in
    // this narrow box inside the wide one too, in the same order, so the answer is the same for a
    // few polygons' work instead of dozens. False when there is none.
    bool UnderFoot(Vector3 p, dtPolyRef& ref, Vector3& out) const {
        if (!query) return false;
        const float extents[3] = {0.05f, std::min(climb + 0.5f, kTargetExtents[1]), 0.05f};
        float pos[3], nearest[3];
        Put(p, pos);
        bool over = false;
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, nearest, &over)) || ref == 0 ||
            !over || std::fabs(pos[1] - nearest[1]) - climb > 0.0f)
            return false;
        out = V(nearest);
        return true;
    }

    // Nearest with the destination extents, remembered until the next crowd step.
    bool NearestTarget(Vector3 p, dtPolyRef& ref, Vector3& out) {
        for (const TargetLookup& t : targetLookups) {
            if (t.point != p) continue;
            ref = t.ref;
            out = t.on;
            return ref != 0;
        }
        const bool found = UnderFoot(p, ref, out) || Nearest(p, kTargetExtents, ref, out);
        if (targetLookups.size() < kMaxTargetLookups) targetLookups.push_back({p, found ? ref : 0, out});
        return found;
    }

    dtCrowdAgentParams CrowdParams(const NavAgentParams& p) const {
        dtCrowdAgentParams c{};
        c.radius = std::clamp(p.radius, 0.01f, kCrowdMaxRadius);
        c.height = std::max(p.height, 0.01f);
        c.maxAcceleration = std::max(p.acceleration, 0.0f);
        c.maxSpeed = std::max(p.speed, 0.0f);
        c.collisionQueryRange = c.radius * kNeighbourRange;
        c.pathOptimizationRange = c.radius * 30.0f;
        c.separationWeight = 2.0f;
        c.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (p.avoidOthers) c.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        c.obstacleAvoidanceType = 0;
        c.queryFilterType = 0;
        return c;
    }

    // Agents keep their last positions and lose their crowd slots.
    void DropCrowd() {
        targetLookups.clear();
        for (auto& [id, a] : agents) {
            if (crowd && a.idx >= 0) a.position = V(crowd->Agent(a.idx)->npos);
            a.idx = -1;
            a.holding = false;
            a.slidePending = false;
        }
        crowd.reset();
        crowdCapacity = 0;
    }

    // (Re)creates the crowd on the current mesh and places every agent on it.
    void RebuildCrowd(int capacity) {
        DropCrowd();
        if (!mesh) return;
        crowd = std::make_unique<NavCrowd>();
        if (!crowd->Init(capacity, kCrowdMaxRadius, mesh.get())) {
            crowd.reset();
            return;
        }
        crowdCapacity = capacity;
        crowd->shortcutEvery = kShortcutEvery;
        crowd->farPlanDistance = kFarPlanDistance;
        // Cheap avoidance: a few dozen samples per agent keep sixty zombies well under budget.
        dtObstacleAvoidanceParams& oa = crowd->AvoidanceParams(0);
        oa.velBias = 0.5f;
        oa.adaptiveDivs = 5;
        oa.adaptiveRings = 2;
        oa.adaptiveDepth = 1;
        for (auto& [id, a] : agents) Place(a);
    }

    void Place(Agent& a) {
        if (!crowd) return;
        if (static_cast<int>(agents.size()) > crowdCapacity) {
            RebuildCrowd(std::max(crowdCapacity * 2, static_cast<int>(agents.size())));
            return;
        }
        dtPolyRef ref;
        Vector3 on;
        const float* ext = crowd->PlacementExtents();
        if (!Nearest(a.position, ext, ref, on)) return;  // off the mesh: waits for a warp or a new mesh
        float pos[3];
        Put(on, pos);
        dtCrowdAgentParams cp = CrowdParams(a.params);
        a.idx = crowd->AddAgent(pos, cp);
        if (a.idx < 0) return;
        a.position = on;
        a.holding = false;
        if (a.hasDestination && !a.stopped) Request(a, a.destination);
    }

    bool Request(Agent& a, Vector3 target) {
        a.slidePending = false;
        dtPolyRef ref;
        Vector3 on;
        if (!NearestTarget(target, ref, on)) return false;
        float pos[3];
        Put(on, pos);
        return crowd->RequestMoveTarget(a.idx, ref, pos);
    }

    void Halt(Agent& a) {
        dtCrowdAgent* ag = crowd->EditableAgent(a.idx);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }

    // Slides the end of the agent's path to the pending destination, or plans anew when the slide
    // cannot reach it (the point lies beyond a wall of the path's last polygons).
    void ApplySlide(Agent& a) {
        a.slidePending = false;
        dtCrowdAgent* ag = crowd->EditableAgent(a.idx);
        float pos[3];
        Put(a.slideTo, pos);
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            ag->corridor.moveTargetPosition(pos, query.get(), &filter)) {
            const float* reached = ag->corridor.getTarget();
            float dx = reached[0] - pos[0], dz = reached[2] - pos[2];
            if (dx * dx + dz * dz < 0.01f) {
                dtVcopy(ag->targetPos, reached);
                ag->targetRef = ag->corridor.getLastPoly();
                return;
            }
        }
        Request(a, a.destination);
    }

    // Path length left along the agent's corners; infinity when the end is beyond them.
    float CornerDistance(const dtCrowdAgent* ag) const {
        if (ag->ncorners == 0) return std::numeric_limits<float>::infinity();
        float d = 0;
        const float* from = ag->npos;
        for (int i = 0; i < ag->ncorners; ++i) {
            d += dtVdist(from, &ag->cornerVerts[i * 3]);
            from = &ag->cornerVerts[i * 3];
        }
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
            return std::numeric_limits<float>::infinity();
        return d;
    }

    void CheckStoppingDistance(Agent& a) {
        if (!a.hasDestination || a.stopped || a.holding || a.params.stoppingDistance <= 0.0f) return;
        const dtCrowdAgent* ag = crowd->Agent(a.idx);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
        // Brake early enough to come to rest at the stopping distance.
        float speed = dtVlen(ag->vel);
        float braking = a.params.acceleration > 0.0f ? speed * speed / (2.0f * a.params.acceleration) : 0.0f;
        if (CornerDistance(ag) > a.params.stoppingDistance + braking) return;
        a.holding = true;
        float zero[3] = {0, 0, 0};
        crowd->RequestMoveVelocity(a.idx, zero);
    }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() {
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();
}

bool NavWorld::Impl::Prepare(const NavGeometry& geometry, const NavBuildSettings& settings, Soup& soup,
                             Grid& grid) {
    if (geometry.empty() || geometry.walkable.size() * 3 != geometry.indices.size()) return false;
    NavBuildSettings s = settings;
    s.cellSize = std::max(s.cellSize, 0.05f);
    s.cellHeight = std::max(s.cellHeight, 0.02f);
    s.tileSize = std::clamp(s.tileSize, 16, 1024);

    soup.verts.clear();
    soup.verts.reserve(geometry.vertices.size() * 3);
    for (Vector3 v : geometry.vertices) soup.verts.insert(soup.verts.end(), {v.x, v.y, v.z});
    const int nverts = static_cast<int>(geometry.vertices.size());
    for (int i : geometry.indices)
        if (i < 0 || i >= nverts) return false;
    soup.tris = geometry.indices;
    float bmin[3], bmax[3];
    rcCalcBounds(soup.verts.data(), nverts, bmin, bmax);
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(bmin[i]) || !std::isfinite(bmax[i]) || bmax[i] - bmin[i] > kMaxExtent) {
            Log::Warning("Navigation mesh: the scenery reaches beyond " + std::to_string(int(kMaxExtent)) +
                         " units; not baked");
            return false;
        }
    }
    // A bake's time grows with its cells: very large scenery gets coarser cells instead of a long stall.
    float width = bmax[0] - bmin[0], depth = bmax[2] - bmin[2];
    if (width * depth > kMaxCells * s.cellSize * s.cellSize) {
        float coarser = std::sqrt(width * depth / kMaxCells);
        Log::Warning("Navigation mesh: scenery of " + std::to_string(int(width)) + " x " +
                     std::to_string(int(depth)) + " units is baked with cells of " + std::to_string(coarser) +
                     " instead of " + std::to_string(s.cellSize));
        s.cellSize = coarser;
    }

    rcContext ctx(false);
    const int ntris = static_cast<int>(geometry.walkable.size());
    soup.areas.assign(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, soup.verts.data(), nverts, geometry.indices.data(), ntris,
                            soup.areas.data());
    for (int t = 0; t < ntris; ++t)
        if (!geometry.walkable[static_cast<size_t>(t)]) soup.areas[static_cast<size_t>(t)] = RC_NULL_AREA;

    // Keep the tile count within what 32-bit polygon references can address.
    float tileWorld = s.tileSize * s.cellSize;
    int tw = 0, th = 0;
    for (;;) {
        tw = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
        th = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
        if (tw * th <= 4096) break;
        tileWorld *= 2.0f;
        s.tileSize *= 2;
    }
    grid.settings = s;
    rcVcopy(grid.bmin, bmin);
    rcVcopy(grid.bmax, bmax);
    grid.tileWorld = tileWorld;
    grid.tw = tw;
    grid.th = th;
    grid.tileBits = 0;
    while ((1 << grid.tileBits) < tw * th) ++grid.tileBits;
    grid.polyBits = std::min(22 - grid.tileBits, 16);
    return true;
}

NavWorld::Impl::TileBuild NavWorld::Impl::BakeTile(int tx, int ty) const {
    float tmin[3] = {grid.bmin[0] + tx * grid.tileWorld, grid.bmin[1], grid.bmin[2] + ty * grid.tileWorld};
    float tmax[3] = {grid.bmin[0] + (tx + 1) * grid.tileWorld, grid.bmax[1],
                     grid.bmin[2] + (ty + 1) * grid.tileWorld};
    TileBake bake(grid.settings, tmin, tmax, tx, ty);
    while (!StepBake(bake)) {
    }
    TileData tile = bake.Take();
    return {tile.data, tile.size};
}

std::unique_ptr<TileBake> NavWorld::Impl::StartBake(int tx, int ty) const {
    float tmin[3] = {grid.bmin[0] + tx * grid.tileWorld, grid.bmin[1], grid.bmin[2] + ty * grid.tileWorld};
    float tmax[3] = {grid.bmin[0] + (tx + 1) * grid.tileWorld, grid.bmax[1],
                     grid.bmin[2] + (ty + 1) * grid.tileWorld};
    return std::make_unique<TileBake>(grid.settings, tmin, tmax, tx, ty);
}

bool NavWorld::Impl::StepBake(TileBake& bake) const {
    return bake.Step(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), soup.tris, soup.areas);
}

bool NavWorld::Impl::SwapTile(int tx, int ty, TileBuild fresh) {
    dtNavMesh* m = mesh.get();
    if (dtTileRef old = m->getTileRefAt(tx, ty, 0)) m->removeTile(old, nullptr, nullptr);
    targetLookups.clear();  // they may name polygons of the tile that went
    if (crowd) crowd->MeshChanged();
    bool added = false;
    if (fresh.data) {
        added = dtStatusSucceed(m->addTile(fresh.data, fresh.size, DT_TILE_FREE_DATA, 0, nullptr));
        if (!added) dtFree(fresh.data);
    }
    ReplaceStranded();
    return added;
}

bool NavWorld::Impl::Install(NavMeshPtr fresh) {
    QueryPtr fresher(dtAllocNavMeshQuery());
    if (!fresher || dtStatusFailed(fresher->init(fresh.get(), 4096))) return false;
    mesh = std::move(fresh);
    climb = grid.settings.agentMaxClimb;
    query = std::move(fresher);
    RebuildCrowd(std::max(kInitialCrowdCapacity, static_cast<int>(agents.size())));
    return true;
}

NavMeshPtr NavWorld::Impl::EmptyMesh() const {
    dtNavMeshParams np{};
    rcVcopy(np.orig, grid.bmin);
    np.tileWidth = grid.tileWorld;
    np.tileHeight = grid.tileWorld;
    np.maxTiles = 1 << grid.tileBits;
    np.maxPolys = 1 << grid.polyBits;
    NavMeshPtr fresh(dtAllocNavMesh());
    if (!fresh || dtStatusFailed(fresh->init(&np))) return nullptr;
    return fresh;
}

bool NavWorld::Build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    Clear();
    if (!impl_->Prepare(geometry, settings, impl_->soup, impl_->grid)) return false;
    NavMeshPtr mesh = impl_->EmptyMesh();
    if (!mesh) return false;
    int tiles = 0;
    for (int ty = 0; ty < impl_->grid.th; ++ty) {
        for (int tx = 0; tx < impl_->grid.tw; ++tx) {
            Impl::TileBuild tile = impl_->BakeTile(tx, ty);
            if (!tile.data) continue;
            if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                continue;
            }
            ++tiles;
        }
    }
    if (tiles == 0) return false;
    return impl_->Install(std::move(mesh));
}

namespace {

// The saved mesh: the tile grid it was cut into (checked against the one the scenery gives now),
// then each tile's data as the builder made it.
constexpr std::uint32_t kSavedMeshVersion = 1;
constexpr std::size_t kMaxSavedTileBytes = 16u << 20;

template <class T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Reads values off the front of a byte range; every read past its end fails, and stays failed.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <class T>
    bool Read(T& value) {
        if (failed_ || bytes_.size() - at_ < sizeof value) return !(failed_ = true);
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        if (failed_ || bytes_.size() - at_ < n) {
            failed_ = true;
            return {};
        }
        auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }
    bool done() const { return !failed_ && at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// What the mesh would trust in a tile before linking it: its header, that its sections add up to
// its size, and that every index in it points inside the tile.
bool PlausibleTile(std::span<const std::uint8_t> data, int tx, int ty, int maxPolys) {
    if (data.size() < sizeof(dtMeshHeader)) return false;
    const auto* base = data.data();
    dtMeshHeader h;
    std::memcpy(&h, base, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || h.x != tx || h.y != ty ||
        h.layer != 0 || h.offMeshConCount != 0)
        return false;
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount})
        if (count < 0 || count > (1 << 20)) return false;
    if (h.polyCount > maxPolys || h.detailMeshCount != h.polyCount) return false;
    const std::size_t header = dtAlign4(sizeof(dtMeshHeader));
    const std::size_t verts = dtAlign4(sizeof(float) * 3 * h.vertCount);
    const std::size_t polys = dtAlign4(static_cast<int>(sizeof(dtPoly)) * h.polyCount);
    const std::size_t links = dtAlign4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount);
    const std::size_t details = dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount);
    const std::size_t detailVerts = dtAlign4(sizeof(float) * 3 * h.detailVertCount);
    const std::size_t detailTris = dtAlign4(4 * h.detailTriCount);
    const std::size_t bvTree = dtAlign4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount);
    if (data.size() != header + verts + polys + links + details + detailVerts + detailTris + bvTree)
        return false;
    const std::uint8_t* at = base + header + verts;
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, at + i * sizeof(dtPoly), sizeof p);
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return false;
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return false;
            if (!(p.neis[j] & DT_EXT_LINK) && p.neis[j] > h.polyCount) return false;
        }
    }
    at += polys + links;
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail d;
        std::memcpy(&d, at + i * sizeof(dtPolyDetail), sizeof d);
        dtPoly p;
        std::memcpy(&p, base + header + verts + i * sizeof(dtPoly), sizeof p);
        if (d.vertBase + d.vertCount > static_cast<unsigned>(h.detailVertCount) ||
            d.triBase + d.triCount > static_cast<unsigned>(h.detailTriCount))
            return false;
        const std::uint8_t* tris =
            base + header + verts + polys + links + details + detailVerts + d.triBase * 4;
        for (unsigned t = 0; t < d.triCount * 4; ++t)
            if (t % 4 != 3 && tris[t] >= p.vertCount + d.vertCount) return false;
    }
    at += details + detailVerts + detailTris;
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, at + i * sizeof(dtBVNode), sizeof n);
        if (n.i >= 0 ? n.i >= h.polyCount : i - n.i > h.bvNodeCount) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> NavWorld::Save() const {
    std::vector<std::uint8_t> out;
    const dtNavMesh* m = impl_->mesh.get();
    if (!m) return out;
    const Impl::Grid& g = impl_->grid;
    Append(out, kSavedMeshVersion);
    Append(out, g.tw);
    Append(out, g.th);
    Append(out, g.tileWorld);
    std::vector<const dtMeshTile*> tiles;
    for (int ty = 0; ty < g.th; ++ty)
        for (int tx = 0; tx < g.tw; ++tx)
            if (const dtMeshTile* t = m->getTileAt(tx, ty, 0); t && t->header) tiles.push_back(t);
    Append(out, static_cast<std::uint32_t>(tiles.size()));
    for (const dtMeshTile* t : tiles) {
        Append(out, t->header->x);
        Append(out, t->header->y);
        Append(out, static_cast<std::uint32_t>(t->dataSize));
        out.insert(out.end(), t->data, t->data + t->dataSize);
    }
    return out;
}

bool NavWorld::Load(std::span<const std::uint8_t> saved, const NavGeometry& geometry,
                    const NavBuildSettings& settings) {
    Clear();
    Impl::Soup soup;
    Impl::Grid grid;
    if (!impl_->Prepare(geometry, settings, soup, grid)) return false;
    Reader in(saved);
    std::uint32_t version = 0, count = 0;
    int tw = 0, th = 0;
    float tileWorld = 0;
    if (!in.Read(version) || version != kSavedMeshVersion || !in.Read(tw) || !in.Read(th) ||
        !in.Read(tileWorld) || tw != grid.tw || th != grid.th || tileWorld != grid.tileWorld ||
        !in.Read(count) || count == 0 || count > static_cast<std::uint32_t>(tw * th))
        return false;
    impl_->soup = std::move(soup);
    impl_->grid = grid;
    NavMeshPtr mesh = impl_->EmptyMesh();
    if (!mesh) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        int tx = 0, ty = 0;
        std::uint32_t size = 0;
        if (!in.Read(tx) || !in.Read(ty) || !in.Read(size) || size > kMaxSavedTileBytes) return false;
        std::span<const std::uint8_t> bytes = in.Take(size);
        if (bytes.size() != size || tx < 0 || ty < 0 || tx >= tw || ty >= th ||
            !PlausibleTile(bytes, tx, ty, 1 << grid.polyBits))
            return false;
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, bytes.data(), size);
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return false;
        }
    }
    if (!in.done()) return false;
    return impl_->Install(std::move(mesh));
}

bool NavWorld::Covers(const NavGeometry& geometry) const {
    if (!impl_->mesh) return false;
    const Impl::Grid& g = impl_->grid;
    for (Vector3 v : geometry.vertices) {
        if (!(v.x >= g.bmin[0] && v.y >= g.bmin[1] && v.z >= g.bmin[2])) return false;
        if (!(v.x <= g.bmin[0] + g.tw * g.tileWorld && v.y <= g.bmax[1] &&
              v.z <= g.bmin[2] + g.th * g.tileWorld))
            return false;
    }
    return true;
}

bool NavWorld::Regrid(const NavGeometry& geometry, const NavBuildSettings& settings) {
    if (!impl_->mesh) return false;
    Impl::Soup soup;
    Impl::Grid grid;
    if (!Covers(geometry) || !impl_->Prepare(geometry, settings, soup, grid)) return false;
    // The tiles stay where they are; only the triangles they are cut from change.
    if (grid.settings.cellSize != impl_->grid.settings.cellSize ||
        grid.settings.tileSize != impl_->grid.settings.tileSize)
        return false;
    impl_->soup = std::move(soup);
    impl_->staged.reset();  // it was cut from the scenery before the change
    return true;
}

std::vector<int> NavWorld::TilesTouching(Vector3 lo, Vector3 hi) const {
    std::vector<int> out;
    if (!impl_->mesh) return out;
    const Impl::Grid& g = impl_->grid;
    // A tile is cut with a border around it: scenery that near counts too.
    const float border = (std::ceil(g.settings.agentRadius / g.settings.cellSize) + 3) * g.settings.cellSize;
    const auto cell = [&](float v, float origin, int n) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / g.tileWorld)), 0, n - 1);
    };
    const int x0 = cell(lo.x - border, g.bmin[0], g.tw), x1 = cell(hi.x + border, g.bmin[0], g.tw);
    const int z0 = cell(lo.z - border, g.bmin[2], g.th), z1 = cell(hi.z + border, g.bmin[2], g.th);
    for (int ty = z0; ty <= z1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) out.push_back(ty * g.tw + tx);
    return out;
}

bool NavWorld::RebuildTile(int tile) {
    const Impl::Grid& g = impl_->grid;
    if (!impl_->mesh || tile < 0 || tile >= g.tw * g.th) return false;
    const int tx = tile % g.tw, ty = tile / g.tw;
    if (impl_->stagedTile == tile) impl_->staged.reset();
    return impl_->SwapTile(tx, ty, impl_->BakeTile(tx, ty));
}

bool NavWorld::BeginTileRebuild(int tile) {
    impl_->staged.reset();
    const Impl::Grid& g = impl_->grid;
    if (!impl_->mesh || tile < 0 || tile >= g.tw * g.th) return false;
    impl_->staged = impl_->StartBake(tile % g.tw, tile / g.tw);
    impl_->stagedTile = tile;
    return true;
}

bool NavWorld::StepTileRebuild() {
    if (!impl_->staged) return true;
    if (!impl_->StepBake(*impl_->staged)) return false;
    TileData tile = impl_->staged->Take();
    impl_->staged.reset();
    const int t = impl_->stagedTile;
    impl_->SwapTile(t % impl_->grid.tw, t / impl_->grid.tw, {tile.data, tile.size});
    return true;
}

bool NavWorld::RebuildingTile() const {
    return impl_->staged != nullptr;
}

void NavWorld::Clear() {
    impl_->staged.reset();
    impl_->DropCrowd();
    impl_->query.reset();
    impl_->mesh.reset();
}

dtNavMesh* NavWorld::DetourMesh() {
    return impl_->mesh.get();
}

bool NavWorld::HasMesh() const {
    return impl_->mesh != nullptr;
}

int NavWorld::TileCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh* m = impl_->mesh.get();
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) ++n;
    }
    return n;
}

int NavWorld::PolygonCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh* m = impl_->mesh.get();
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

std::optional<Vector3> NavWorld::SamplePosition(Vector3 p, float maxDistance) const {
    if (!(maxDistance > 0.0f)) return std::nullopt;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 on;
    if (!impl_->Nearest(p, ext, ref, on)) return std::nullopt;
    if (Vector3::Distance(on, p) > maxDistance) return std::nullopt;
    return on;
}

std::vector<Vector3> NavWorld::FindPath(Vector3 from, Vector3 to) const {
    std::vector<Vector3> out;
    dtPolyRef startRef, endRef;
    Vector3 start, end;
    if (!impl_->Nearest(from, kTargetExtents, startRef, start) ||
        !impl_->Nearest(to, kTargetExtents, endRef, end))
        return out;
    float s[3], e[3];
    Put(start, s);
    Put(end, e);
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    if (dtStatusFailed(
            impl_->query->findPath(startRef, endRef, s, e, &impl_->filter, polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return out;
    float endOnPath[3];
    dtVcopy(endOnPath, e);
    if (polys[npolys - 1] != endRef)
        impl_->query->closestPointOnPoly(polys[npolys - 1], e, endOnPath, nullptr);
    float straight[kMaxStraightPath * 3];
    int nstraight = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(s, endOnPath, polys, npolys, straight, nullptr, nullptr,
                                                      &nstraight, kMaxStraightPath)))
        return out;
    for (int i = 0; i < nstraight; ++i) out.push_back(V(&straight[i * 3]));
    return out;
}

NavWorld::AgentId NavWorld::AddAgent(Vector3 position, const NavAgentParams& params) {
    AgentId id = impl_->nextId++;
    Impl::Agent& a = impl_->agents[id];
    a.params = params;
    a.position = position;
    impl_->Place(a);
    return id;
}

void NavWorld::RemoveAgent(AgentId id) {
    auto it = impl_->agents.find(id);
    if (it == impl_->agents.end()) return;
    if (impl_->crowd && it->second.idx >= 0) impl_->crowd->RemoveAgent(it->second.idx);
    impl_->agents.erase(it);
}

bool NavWorld::Exists(AgentId id) const {
    return impl_->agents.count(id) != 0;
}

void NavWorld::SetParams(AgentId id, const NavAgentParams& params) {
    Impl::Agent& a = impl_->Get(id);
    a.params = params;
    if (impl_->crowd && a.idx >= 0) {
        dtCrowdAgentParams cp = impl_->CrowdParams(params);
        impl_->crowd->UpdateAgentParameters(a.idx, cp);
    }
}

bool NavWorld::SetDestination(AgentId id, Vector3 target) {
    Impl::Agent& a = impl_->Get(id);
    Vector3 previous = a.destination;
    bool had = a.hasDestination;
    a.hasDestination = true;
    a.destination = target;
    if (!impl_->crowd || a.idx < 0 || a.stopped) return impl_->mesh != nullptr;
    const dtCrowdAgent* ag = impl_->crowd->Agent(a.idx);
    if (a.holding) {
        if (Vector3::Distance(V(ag->npos), target) <= a.params.stoppingDistance) return true;
        a.holding = false;
        return impl_->Request(a, target);
    }
    // The same target asked again (a prey standing still): the path already leads there.
    if (had && previous == target && ag->targetState == DT_CROWDAGENT_TARGET_VALID) return true;
    // A chased target moves a little every frame: the path's end slides there on the next crowd
    // step instead of planning anew.
    if (had && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        Vector3::Distance(previous, target) < kSlideTargetDistance) {
        dtPolyRef ref;
        Vector3 on;
        if (!impl_->NearestTarget(target, ref, on)) return false;
        a.slidePending = true;
        a.slideTo = on;
        return true;
    }
    return impl_->Request(a, target);
}

void NavWorld::ResetPath(AgentId id) {
    Impl::Agent& a = impl_->Get(id);
    a.hasDestination = false;
    a.holding = false;
    a.slidePending = false;
    if (impl_->crowd && a.idx >= 0) impl_->crowd->ResetMoveTarget(a.idx);
}

void NavWorld::SetStopped(AgentId id, bool stopped) {
    Impl::Agent& a = impl_->Get(id);
    if (a.stopped == stopped) return;
    a.stopped = stopped;
    if (!impl_->crowd || a.idx < 0) return;
    if (stopped) {
        a.slidePending = false;
        impl_->crowd->ResetMoveTarget(a.idx);
        impl_->Halt(a);
    } else if (a.hasDestination) {
        a.holding = false;
        impl_->Request(a, a.destination);
    }
}

bool NavWorld::Warp(AgentId id, Vector3 p) {
    Impl::Agent& a = impl_->Get(id);
    if (!impl_->crowd) {
        a.position = p;
        return false;
    }
    dtPolyRef ref;
    Vector3 on;
    if (!impl_->Nearest(p, impl_->crowd->PlacementExtents(), ref, on)) return false;
    if (a.idx < 0) {
        a.position = on;
        impl_->Place(a);
        return a.idx >= 0;
    }
    dtCrowdAgent* ag = impl_->crowd->EditableAgent(a.idx);
    float pos[3];
    Put(on, pos);
    ag->corridor.reset(ref, pos);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(ag->npos, pos);
    impl_->Halt(a);
    a.position = on;
    a.holding = false;
    a.slidePending = false;
    if (a.hasDestination && !a.stopped)
        impl_->Request(a, a.destination);
    else
        impl_->crowd->ResetMoveTarget(a.idx);
    return true;
}

void NavWorld::Update(float dt) {
    if (!impl_->crowd || dt <= 0.0f) return;
    const std::uint64_t step = impl_->steps++;
    for (auto& [id, a] : impl_->agents) {
        if (a.idx < 0) continue;
        if (a.slidePending) impl_->ApplySlide(a);
        impl_->CheckStoppingDistance(a);
    }
    impl_->targetLookups.clear();
    impl_->crowd->Update(dt, step);
    for (auto& [id, a] : impl_->agents)
        if (a.idx >= 0) a.position = V(impl_->crowd->Agent(a.idx)->npos);
}

bool NavWorld::IsOnMesh(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    return impl_->crowd && a.idx >= 0 && impl_->crowd->Agent(a.idx)->state != DT_CROWDAGENT_STATE_INVALID;
}

NavWorld::AgentState NavWorld::State(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    AgentState s;
    s.position = a.position;
    if (!impl_->crowd || a.idx < 0) return s;
    const dtCrowdAgent* ag = impl_->crowd->Agent(a.idx);
    s.onMesh = ag->state != DT_CROWDAGENT_STATE_INVALID;
    s.velocity = V(ag->vel);
    return s;
}

Vector3 NavWorld::Position(AgentId id) const {
    return impl_->Get(id).position;
}

Vector3 NavWorld::Velocity(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    if (!impl_->crowd || a.idx < 0) return {};
    return V(impl_->crowd->Agent(a.idx)->vel);
}

Vector3 NavWorld::DesiredVelocity(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    if (!impl_->crowd || a.idx < 0) return {};
    return V(impl_->crowd->Agent(a.idx)->dvel);
}

bool NavWorld::HasDestination(AgentId id) const {
    return impl_->Get(id).hasDestination;
}
Vector3 NavWorld::Destination(AgentId id) const {
    return impl_->Get(id).destination;
}

bool NavWorld::PathPending(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    if (!impl_->crowd || a.idx < 0 || !a.hasDestination) return false;
    unsigned char s = impl_->crowd->Agent(a.idx)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavWorld::PathPartial(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    if (!impl_->crowd || a.idx < 0 || !a.hasDestination) return false;
    return impl_->crowd->Agent(a.idx)->partial;
}

float NavWorld::RemainingDistance(AgentId id) const {
    const Impl::Agent& a = impl_->Get(id);
    if (!a.hasDestination) return 0.0f;
    if (!impl_->crowd || a.idx < 0) return Vector3::Distance(a.position, a.destination);
    const dtCrowdAgent* ag = impl_->crowd->Agent(a.idx);
    if (a.holding || a.stopped || ag->targetState != DT_CROWDAGENT_TARGET_VALID ||
        ag->corridor.getPathCount() == 0)
        return Vector3::Distance(V(ag->npos), a.destination);
    float corners[kMaxStraightPath * 3];
    unsigned char flags[kMaxStraightPath];
    dtPolyRef polys[kMaxStraightPath];
    const int n = impl_->crowd->PathCorners(a.idx, corners, flags, polys, kMaxStraightPath);
    float d = 0;
    const float* from = ag->npos;
    for (int i = 0; i < n; ++i) {
        d += dtVdist(from, &corners[i * 3]);
        from = &corners[i * 3];
    }
    if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(from, ag->corridor.getTarget());
    return d;
}

size_t NavWorld::AgentCount() const {
    return impl_->agents.size();
}

}  // namespace engine
