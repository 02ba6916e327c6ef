#include "engine/NavCrowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Corridors hold at most this many polygons; a longer path is cut short and planned on later.
constexpr int kMaxPath = 256;
// Nodes of the background path searches, and of the local queries (quick searches, shortcuts).
constexpr int kPathQueueNodes = 4096;
constexpr int kLocalNodes = 512;
// Iterations of the quick search towards a new target, and of the background searches per step.
constexpr int kQuickSearchIters = 20;
constexpr int kPathQueueItersPerStep = 100;
// Agents whose path is handed to the background search per step.
constexpr int kPathQueueAgents = 8;
// A path is checked this many polygons ahead after tiles changed.
constexpr int kCheckLookahead = 10;
// A path that ends short of its target is planned again after this many seconds once its end is near.
constexpr float kTargetReplanDelay = 1.0f;
// Each agent's path may be straightened along the mesh's topology this often, one agent per step.
constexpr float kTopologyEvery = 0.5f;
// Obstacles the avoidance weighs: the neighbours, and the walls nearest to the agent.
constexpr int kAvoidCircles = 6;
constexpr int kAvoidSegments = 8;
// Push-apart passes of overlapping agents per step, and the share of an overlap each pass resolves.
constexpr int kCollisionPasses = 4;
constexpr float kCollisionResolveFactor = 0.7f;
// Neighbour candidates an agent looks at, the first ones the grid meets.
constexpr int kMaxCandidates = 32;
// Corners this close to the agent are behind it.
constexpr float kMinTargetDistance = 0.01f;

std::int64_t CellKey(int x, int y) {
    return (static_cast<std::int64_t>(y) << 32) | static_cast<std::uint32_t>(x);
}

bool NeedsPath(const dtCrowdAgent& ag) {
    return ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

// Keeps the nearest neighbours, nearest first; a tie goes after those already kept.
int AddNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int nneis, int maxNeis) {
    int at = nneis;
    if (nneis > 0 && dist >= neis[nneis - 1].dist) {
        if (nneis >= maxNeis) return nneis;
    } else if (nneis > 0) {
        at = 0;
        while (at < nneis && dist > neis[at].dist) ++at;
        const int n = std::min(nneis - at, maxNeis - at - 1);
        if (n > 0) std::memmove(&neis[at + 1], &neis[at], sizeof(dtCrowdNeighbour) * static_cast<size_t>(n));
    }
    neis[at] = {};
    neis[at].idx = idx;
    neis[at].dist = dist;
    return std::min(nneis + 1, maxNeis);
}

// A queue of at most `max` agents, greatest key first; an agent whose key is no greater than the last
// one's joins only while there is room.
template <class Key>
int AddByGreatest(dtCrowdAgent* ag, dtCrowdAgent** queue, int n, int max, Key key) {
    int slot = n;
    if (n > 0 && key(ag) <= key(queue[n - 1])) {
        if (n >= max) return n;
    } else if (n > 0) {
        int i = 0;
        while (i < n && key(ag) < key(queue[i])) ++i;
        const int moved = std::min(n - i, max - i - 1);
        if (moved > 0)
            std::memmove(&queue[i + 1], &queue[i], sizeof(dtCrowdAgent*) * static_cast<size_t>(moved));
        slot = i;
    }
    queue[slot] = ag;
    return std::min(n + 1, max);
}

// Steers towards the next corner, turning early towards the one after it.
void SmoothSteerDirection(const dtCrowdAgent& ag, float* dir) {
    if (!ag.ncorners) {
        dtVset(dir, 0, 0, 0);
        return;
    }
    const float* p0 = &ag.cornerVerts[0];
    const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
    float dir0[3], dir1[3];
    dtVsub(dir0, p0, ag.npos);
    dtVsub(dir1, p1, ag.npos);
    dir0[1] = 0;
    dir1[1] = 0;
    const float len0 = dtVlen(dir0);
    const float len1 = dtVlen(dir1);
    if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
    dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
    dir[1] = 0;
    dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
    dtVnormalize(dir);
}

void StraightSteerDirection(const dtCrowdAgent& ag, float* dir) {
    if (!ag.ncorners) {
        dtVset(dir, 0, 0, 0);
        return;
    }
    dtVsub(dir, &ag.cornerVerts[0], ag.npos);
    dir[1] = 0;
    dtVnormalize(dir);
}

// Distance to the end of the path when it lies within range, else range.
float DistanceToGoal(const dtCrowdAgent& ag, float range) {
    if (!ag.ncorners) return range;
    if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)
        return std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

// Appends a straight-path vertex, or retags the last one when it is the same point. False once the
// path is full or has reached its end.
bool AppendVertex(const float* pos, unsigned char flags, dtPolyRef ref, float* verts, unsigned char* vflags,
                  dtPolyRef* refs, int& count, int max) {
    if (count > 0 && dtVequal(&verts[(count - 1) * 3], pos)) {
        vflags[count - 1] = flags;
        refs[count - 1] = ref;
        return true;
    }
    dtVcopy(&verts[count * 3], pos);
    vflags[count] = flags;
    refs[count] = ref;
    ++count;
    return count < max && flags != DT_STRAIGHTPATH_END;
}

}  // namespace

NavCrowd::NavCrowd() {
    filter_.setIncludeFlags(0xffff);
    filter_.setExcludeFlags(0);
}

NavCrowd::~NavCrowd() {
    dtFreeObstacleAvoidanceQuery(obstacles_);
    dtFreeNavMeshQuery(query_);
}

bool NavCrowd::Init(int capacity, float maxAgentRadius, dtNavMesh* mesh) {
    assert(capacity > 0 && mesh);
    capacity_ = capacity;
    dtVset(placementExtents_, maxAgentRadius * 2.0f, maxAgentRadius * 1.5f, maxAgentRadius * 2.0f);
    cellSize_ = maxAgentRadius * 3.0f;
    obstacles_ = dtAllocObstacleAvoidanceQuery();
    if (!obstacles_ || !obstacles_->init(kAvoidCircles, kAvoidSegments)) return false;
    for (dtObstacleAvoidanceParams& p : avoidance_) {
        p = {};
        p.velBias = 0.4f;
        p.weightDesVel = 2.0f;
        p.weightCurVel = 0.75f;
        p.weightSide = 0.75f;
        p.weightToi = 2.5f;
        p.horizTime = 2.5f;
        p.gridSize = 33;
        p.adaptiveDivs = 7;
        p.adaptiveRings = 2;
        p.adaptiveDepth = 5;
    }
    pathResult_.assign(kMaxPath, 0);
    if (!pathQueue_.init(kMaxPath, kPathQueueNodes, mesh)) return false;
    agents_ = std::make_unique<dtCrowdAgent[]>(static_cast<size_t>(capacity));
    for (int i = 0; i < capacity; ++i) {
        agents_[i].active = false;
        if (!agents_[i].corridor.init(kMaxPath)) return false;
    }
    portals_.assign(static_cast<size_t>(capacity), {});
    lastMoved_.assign(static_cast<size_t>(capacity), {});
    query_ = dtAllocNavMeshQuery();
    return query_ && dtStatusSucceed(query_->init(mesh, kLocalNodes));
}

dtObstacleAvoidanceParams& NavCrowd::AvoidanceParams(int type) {
    assert(type >= 0 && type < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS);
    return avoidance_[type];
}

dtCrowdAgent* NavCrowd::EditableAgent(int idx) {
    assert(idx >= 0 && idx < capacity_);
    lastMoved_[static_cast<size_t>(idx)].valid =
        false;  // whatever the caller changes, the next step walks it
    return &agents_[idx];
}

int NavCrowd::AddAgent(const float* pos, const dtCrowdAgentParams& params) {
    int idx = -1;
    for (int i = 0; i < capacity_; ++i) {
        if (!agents_[i].active) {
            idx = i;
            break;
        }
    }
    if (idx < 0) return -1;
    dtCrowdAgent& ag = agents_[idx];
    ag.params = params;
    float nearest[3];
    dtPolyRef ref = 0;
    dtVcopy(nearest, pos);
    if (dtStatusFailed(query_->findNearestPoly(pos, placementExtents_, &filter_, &ref, nearest))) {
        dtVcopy(nearest, pos);
        ref = 0;
    }
    ag.corridor.reset(ref, nearest);
    ag.boundary.reset();
    ag.partial = false;
    ag.topologyOptTime = 0;
    ag.targetReplanTime = 0;
    ag.nneis = 0;
    ag.ncorners = 0;
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.vel, 0, 0, 0);
    dtVcopy(ag.npos, nearest);
    ag.desiredSpeed = 0;
    ag.state = ref ? DT_CROWDAGENT_STATE_WALKING : DT_CROWDAGENT_STATE_INVALID;
    ag.targetState = DT_CROWDAGENT_TARGET_NONE;
    ag.targetRef = 0;
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.active = true;
    portals_[static_cast<size_t>(idx)] = {};
    lastMoved_[static_cast<size_t>(idx)].valid = false;
    return idx;
}

void NavCrowd::RemoveAgent(int idx) {
    if (idx >= 0 && idx < capacity_) agents_[idx].active = false;
}

void NavCrowd::UpdateAgentParameters(int idx, const dtCrowdAgentParams& params) {
    if (idx >= 0 && idx < capacity_) agents_[idx].params = params;
}

bool NavCrowd::RequestMoveTarget(int idx, dtPolyRef ref, const float* pos) {
    if (idx < 0 || idx >= capacity_ || !ref) return false;
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = ref;
    dtVcopy(ag.targetPos, pos);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    return true;
}

bool NavCrowd::RequestReplan(int idx, dtPolyRef ref, const float* pos) {
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = ref;
    dtVcopy(ag.targetPos, pos);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = true;
    ag.targetState = ref ? DT_CROWDAGENT_TARGET_REQUESTING : DT_CROWDAGENT_TARGET_FAILED;
    return true;
}

bool NavCrowd::RequestMoveVelocity(int idx, const float* vel) {
    if (idx < 0 || idx >= capacity_) return false;
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = 0;
    dtVcopy(ag.targetPos, vel);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_VELOCITY;
    return true;
}

bool NavCrowd::ResetMoveTarget(int idx) {
    if (idx < 0 || idx >= capacity_) return false;
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = 0;
    dtVset(ag.targetPos, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_NONE;
    return true;
}

void NavCrowd::Update(float dt, std::uint64_t step) {
    active_.clear();
    for (int i = 0; i < capacity_; ++i)
        if (agents_[i].active) active_.push_back(i);
    CheckPathValidity(dt);
    UpdateMoveRequests();
    UpdateTopology(dt);
    ChoosePlanners(step);
    FindNeighbours();
    FindCorners(step);
    Steer();
    PlanVelocities();
    Integrate(dt);
    ResolveCollisions();
    MoveAlongMesh();
}

// Agents whose polygon went are put back on the mesh, targets that went are found again, and paths
// through polygons that went are planned again. Polygons go only with tiles, so that is looked at only
// after tiles changed; a path that stops short of its target is planned again every so often.
void NavCrowd::CheckPathValidity(float dt) {
    const bool changed = meshChanged_;
    meshChanged_ = false;
    if (changed)
        for (PortalCache& c : portals_) c = {};
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        ag.targetReplanTime += dt;
        bool replan = false;
        dtPolyRef agentRef = ag.corridor.getFirstPoly();
        float agentPos[3];
        dtVcopy(agentPos, ag.npos);
        if (changed) {
            if (!ag.boundary.isValid(query_, &filter_)) ag.boundary.reset();
            lastMoved_[static_cast<size_t>(idx)].valid = false;
            if (!query_->isValidPolyRef(agentRef, &filter_)) {
                float nearest[3];
                dtVcopy(nearest, agentPos);
                agentRef = 0;
                query_->findNearestPoly(ag.npos, placementExtents_, &filter_, &agentRef, nearest);
                dtVcopy(agentPos, nearest);
                if (!agentRef) {
                    ag.corridor.reset(0, agentPos);
                    ag.partial = false;
                    ag.state = DT_CROWDAGENT_STATE_INVALID;
                    continue;
                }
                // Only the first polygon is mended: the planner adjusts the rest of the path better.
                ag.corridor.fixPathStart(agentRef, agentPos);
                dtVcopy(ag.npos, agentPos);
                replan = true;
            }
        }
        if (!NeedsPath(ag)) continue;
        if (changed && ag.targetState != DT_CROWDAGENT_TARGET_FAILED) {
            if (!query_->isValidPolyRef(ag.targetRef, &filter_)) {
                float nearest[3];
                dtVcopy(nearest, ag.targetPos);
                ag.targetRef = 0;
                query_->findNearestPoly(ag.targetPos, placementExtents_, &filter_, &ag.targetRef, nearest);
                dtVcopy(ag.targetPos, nearest);
                replan = true;
            }
            if (!ag.targetRef) {
                ag.corridor.reset(agentRef, agentPos);
                ag.partial = false;
                ag.targetState = DT_CROWDAGENT_TARGET_NONE;
            }
        }
        if (changed && !ag.corridor.isValid(kCheckLookahead, query_, &filter_)) replan = true;
        if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.targetReplanTime > kTargetReplanDelay &&
            ag.corridor.getPathCount() < kCheckLookahead && ag.corridor.getLastPoly() != ag.targetRef)
            replan = true;
        if (replan && ag.targetState != DT_CROWDAGENT_TARGET_NONE)
            RequestReplan(idx, ag.targetRef, ag.targetPos);
    }
}

// A new target gets a quick search towards it at once; a path that does not reach it that way is
// planned in full in the background, a few iterations a step, and joined to the corridor when done.
void NavCrowd::UpdateMoveRequests() {
    StartPathSearches();
    pathQueue_.update(kPathQueueItersPerStep);
    TakePathResults();
}

void NavCrowd::StartPathSearches() {
    dtCrowdAgent* queue[kPathQueueAgents];
    int nqueue = 0;
    for (int idx = 0; idx < capacity_; ++idx) {
        dtCrowdAgent& ag = agents_[idx];
        if (!ag.active || ag.state == DT_CROWDAGENT_STATE_INVALID || !NeedsPath(ag)) continue;
        if (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING) {
            const dtPolyRef* path = ag.corridor.getPath();
            const int npath = ag.corridor.getPathCount();
            assert(npath);
            constexpr int kMaxQuick = 32;
            float reqPos[3];
            dtPolyRef reqPath[kMaxQuick];
            int reqPathCount = 0;
            query_->initSlicedFindPath(path[0], ag.targetRef, ag.npos, ag.targetPos, &filter_);
            query_->updateSlicedFindPath(kQuickSearchIters, nullptr);
            // A replan keeps as much of the steady path as it can; a new target heads towards it.
            const dtStatus status =
                ag.targetReplan
                    ? query_->finalizeSlicedFindPathPartial(path, npath, reqPath, &reqPathCount, kMaxQuick)
                    : query_->finalizeSlicedFindPath(reqPath, &reqPathCount, kMaxQuick);
            if (!dtStatusFailed(status) && reqPathCount > 0) {
                if (reqPath[reqPathCount - 1] != ag.targetRef) {
                    // Partial: the target is held inside the last polygon reached.
                    if (dtStatusFailed(query_->closestPointOnPoly(reqPath[reqPathCount - 1], ag.targetPos,
                                                                  reqPos, nullptr)))
                        reqPathCount = 0;
                } else {
                    dtVcopy(reqPos, ag.targetPos);
                }
            } else {
                reqPathCount = 0;
            }
            if (!reqPathCount) {
                dtVcopy(reqPos, ag.npos);
                reqPath[0] = path[0];
                reqPathCount = 1;
            }
            ag.corridor.setCorridor(reqPos, reqPath, reqPathCount);
            ag.boundary.reset();
            ag.partial = false;
            if (reqPath[reqPathCount - 1] == ag.targetRef) {
                ag.targetState = DT_CROWDAGENT_TARGET_VALID;
                ag.targetReplanTime = 0;
            } else {
                ag.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
            }
        }
        if (ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE)
            nqueue = AddByGreatest(&ag, queue, nqueue, kPathQueueAgents,
                                   [](const dtCrowdAgent* a) { return a->targetReplanTime; });
    }
    for (int i = 0; i < nqueue; ++i) {
        dtCrowdAgent& ag = *queue[i];
        ag.targetPathqRef = pathQueue_.request(ag.corridor.getLastPoly(), ag.targetRef,
                                               ag.corridor.getTarget(), ag.targetPos, &filter_);
        if (ag.targetPathqRef != DT_PATHQ_INVALID) ag.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    }
}

void NavCrowd::TakePathResults() {
    for (int idx = 0; idx < capacity_; ++idx) {
        dtCrowdAgent& ag = agents_[idx];
        if (!ag.active || ag.targetState != DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) continue;
        dtStatus status = pathQueue_.getRequestStatus(ag.targetPathqRef);
        if (dtStatusFailed(status)) {
            // Retried while the target is still on the mesh.
            ag.targetPathqRef = DT_PATHQ_INVALID;
            ag.targetState = ag.targetRef ? DT_CROWDAGENT_TARGET_REQUESTING : DT_CROWDAGENT_TARGET_FAILED;
            ag.targetReplanTime = 0;
            continue;
        }
        if (!dtStatusSucceed(status)) continue;
        const dtPolyRef* path = ag.corridor.getPath();
        const int npath = ag.corridor.getPathCount();
        assert(npath);
        float targetPos[3];
        dtVcopy(targetPos, ag.targetPos);
        dtPolyRef* res = pathResult_.data();
        const int maxRes = static_cast<int>(pathResult_.size());
        int nres = 0;
        status = pathQueue_.getPathResult(ag.targetPathqRef, res, &nres, maxRes);
        bool valid = !dtStatusFailed(status) && nres > 0;
        ag.partial = dtStatusDetail(status, DT_PARTIAL_RESULT);
        // The search started where the corridor ended when it was asked for; the agent walked on
        // meanwhile, so the corridor so far goes in front of it.
        if (valid && path[npath - 1] != res[0]) valid = false;
        if (valid) {
            if (npath > 1) {
                if ((npath - 1) + nres > maxRes) nres = maxRes - (npath - 1);
                std::memmove(res + npath - 1, res, sizeof(dtPolyRef) * static_cast<size_t>(nres));
                std::memcpy(res, path, sizeof(dtPolyRef) * static_cast<size_t>(npath - 1));
                nres += npath - 1;
                // Remove trackbacks: A B A walks nowhere.
                for (int j = 0; j < nres; ++j) {
                    if (j - 1 >= 0 && j + 1 < nres && res[j - 1] == res[j + 1]) {
                        std::memmove(res + (j - 1), res + (j + 1),
                                     sizeof(dtPolyRef) * static_cast<size_t>(nres - (j + 1)));
                        nres -= 2;
                        j -= 2;
                    }
                }
            }
            if (res[nres - 1] != ag.targetRef) {
                float nearest[3];
                if (dtStatusSucceed(query_->closestPointOnPoly(res[nres - 1], targetPos, nearest, nullptr)))
                    dtVcopy(targetPos, nearest);
                else
                    valid = false;
            }
        }
        if (valid) {
            ag.corridor.setCorridor(targetPos, res, nres);
            ag.boundary.reset();
            ag.targetState = DT_CROWDAGENT_TARGET_VALID;
        } else {
            ag.targetState = DT_CROWDAGENT_TARGET_FAILED;
        }
        ag.targetReplanTime = 0;
    }
}

void NavCrowd::UpdateTopology(float dt) {
    if (active_.empty()) return;
    dtCrowdAgent* queue[1];
    int nqueue = 0;
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || !NeedsPath(ag)) continue;
        if (!(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
        ag.topologyOptTime += dt;
        if (ag.topologyOptTime >= kTopologyEvery)
            nqueue = AddByGreatest(&ag, queue, nqueue, 1,
                                   [](const dtCrowdAgent* a) { return a->topologyOptTime; });
    }
    for (int i = 0; i < nqueue; ++i) {
        queue[i]->corridor.optimizePathTopology(query_, &filter_);
        queue[i]->topologyOptTime = 0;
    }
}

// The agents are binned into square cells; an agent counts in every cell its radius reaches.
void NavCrowd::BuildGrid() {
    cells_.clear();
    const float inv = 1.0f / cellSize_;
    for (size_t i = 0; i < active_.size(); ++i) {
        const dtCrowdAgent& ag = agents_[active_[i]];
        const float r = ag.params.radius;
        const int x0 = static_cast<int>(std::floor((ag.npos[0] - r) * inv));
        const int y0 = static_cast<int>(std::floor((ag.npos[2] - r) * inv));
        const int x1 = static_cast<int>(std::floor((ag.npos[0] + r) * inv));
        const int y1 = static_cast<int>(std::floor((ag.npos[2] + r) * inv));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_.push_back({CellKey(x, y), static_cast<int>(i)});
    }
    // By cell, and within a cell the agent binned last first: the order the neighbours are met in.
    std::sort(cells_.begin(), cells_.end(), [](const Binned& a, const Binned& b) {
        return a.cell < b.cell || (a.cell == b.cell && a.agent > b.agent);
    });
    if (seen_.size() < active_.size()) seen_.resize(active_.size(), 0);
}

// The agents (by place in active_) binned in the cells the box [x0, x1] x [y0, y1] meets, row by
// row, each once: at most kMaxCandidates of them, the first ones met.
int NavCrowd::QueryGrid(float minX, float minY, float maxX, float maxY, int* out) {
    const float inv = 1.0f / cellSize_;
    const int x0 = static_cast<int>(std::floor(minX * inv)), y0 = static_cast<int>(std::floor(minY * inv));
    const int x1 = static_cast<int>(std::floor(maxX * inv)), y1 = static_cast<int>(std::floor(maxY * inv));
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const std::int64_t key = CellKey(x, y);
            auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                       [](const Binned& b, std::int64_t k) { return b.cell < k; });
            for (; it != cells_.end() && it->cell == key; ++it) {
                unsigned& seen = seen_[static_cast<size_t>(it->agent)];
                if (seen == stamp_) continue;
                if (n >= kMaxCandidates) return n;
                seen = stamp_;
                out[n++] = it->agent;
            }
        }
    }
    return n;
}

// Each walking agent's wall boundary (refreshed once it walked a quarter of its range from where it
// was gathered) and its nearest neighbours within its range whose heights overlap its own, picked
// from the candidates the grid gives.
void NavCrowd::FindNeighbours() {
    BuildGrid();
    int candidates[kMaxCandidates];
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        const float range = ag.params.collisionQueryRange;
        const float updateThr = range * 0.25f;
        if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(updateThr))
            ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query_, &filter_);
        ag.nneis = 0;
        const int n = QueryGrid(ag.npos[0] - range, ag.npos[2] - range, ag.npos[0] + range,
                                ag.npos[2] + range, candidates);
        for (int c = 0; c < n; ++c) {
            const int other = active_[static_cast<size_t>(candidates[c])];
            if (other == idx) continue;
            const dtCrowdAgent& nei = agents_[other];
            float diff[3];
            dtVsub(diff, ag.npos, nei.npos);
            if (std::fabs(diff[1]) >= (ag.params.height + nei.params.height) / 2.0f) continue;
            diff[1] = 0;
            const float distSqr = dtVlenSqr(diff);
            if (distSqr > dtSqr(range)) continue;
            ag.nneis = AddNeighbour(other, distSqr, ag.neis, ag.nneis, DT_CROWDAGENT_MAX_NEIGHBOURS);
        }
    }
}

// Agents far from their target plan their steering on every other step, taking turns by slot; on the
// steps between they steer as they planned. The rest plan on every step.
void NavCrowd::ChoosePlanners(std::uint64_t step) {
    if (plans_.size() < static_cast<size_t>(capacity_)) plans_.resize(static_cast<size_t>(capacity_), 1);
    for (int idx : active_) {
        const dtCrowdAgent& ag = agents_[idx];
        const bool far = farPlanDistance > 0.0f && NeedsPath(ag) &&
                         dtVdist2DSqr(ag.npos, ag.targetPos) > dtSqr(farPlanDistance);
        plans_[static_cast<size_t>(idx)] = !far || (step + static_cast<std::uint64_t>(idx)) % 2 == 0;
    }
}

void NavCrowd::FindCorners(std::uint64_t step) {
    const auto every = static_cast<std::uint64_t>(std::max(shortcutEvery, 1));
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || !NeedsPath(ag) || !plans_[static_cast<size_t>(idx)])
            continue;
        ag.ncorners = Corners(idx);
        // Is the corner after the next one in sight? Then the path cuts straight there.
        const bool shortcutTurn = (step + static_cast<std::uint64_t>(idx)) % every == 0;
        if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && shortcutTurn && ag.ncorners > 0) {
            const float* target = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
            ag.corridor.optimizePathVisibility(target, ag.params.pathOptimizationRange, query_, &filter_);
        }
    }
}

int NavCrowd::Corners(int idx) {
    dtCrowdAgent& ag = agents_[idx];
    ++stats_.cornerSearches;
    const float* pos = ag.corridor.getPos();
    int n = StraightPath(idx, pos, ag.corridor.getTarget(), ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                         DT_CROWDAGENT_MAX_CORNERS);
    // Corners the agent is already standing on are behind it.
    while (n && dtVdist2DSqr(&ag.cornerVerts[0], pos) <= dtSqr(kMinTargetDistance)) {
        --n;
        if (n) {
            std::memmove(ag.cornerFlags, ag.cornerFlags + 1, sizeof(unsigned char) * static_cast<size_t>(n));
            std::memmove(ag.cornerPolys, ag.cornerPolys + 1, sizeof(dtPolyRef) * static_cast<size_t>(n));
            std::memmove(ag.cornerVerts, ag.cornerVerts + 3, sizeof(float) * 3 * static_cast<size_t>(n));
        }
    }
    return n;
}

// Keeps the portals between polygons the new path shares, in a row, with the one they were found on.
void NavCrowd::AlignPortals(PortalCache& cache, const dtPolyRef* path, int npath) {
    const int old = static_cast<int>(cache.path.size());
    int k = 0;
    while (k < old && cache.path[static_cast<size_t>(k)] != path[0]) ++k;
    int same = 0;
    while (k + same < old && same < npath && cache.path[static_cast<size_t>(k + same)] == path[same]) ++same;
    if (k == 0 && same == npath && old == npath) return;
    spare_.path.assign(path, path + npath);
    spare_.portals.assign(static_cast<size_t>(npath), Portal{});
    for (int j = 0; j + 1 < same; ++j)
        spare_.portals[static_cast<size_t>(j)] = cache.portals[static_cast<size_t>(k + j)];
    std::swap(cache, spare_);
}

int NavCrowd::PathCorners(int idx, float* verts, unsigned char* flags, dtPolyRef* polys, int max) const {
    dtPathCorridor& corridor = agents_[idx].corridor;
    if (corridor.getPathCount() == 0) return 0;
    return corridor.findCorners(verts, flags, polys, max, query_, &filter_);
}

// The portal from the i-th polygon of the cached path to the next, looked up once per pair.
const NavCrowd::Portal& NavCrowd::PortalAt(PortalCache& cache, int i) {
    Portal& p = cache.portals[static_cast<size_t>(i)];
    if (p.ok) return p;
    ++stats_.portalLookups;
    const dtNavMesh* mesh = query_->getAttachedNavMesh();
    const dtPolyRef from = cache.path[static_cast<size_t>(i)], to = cache.path[static_cast<size_t>(i) + 1];
    const dtMeshTile *fromTile = nullptr, *toTile = nullptr;
    const dtPoly *fromPoly = nullptr, *toPoly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        dtStatusFailed(mesh->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return p;
    const dtLink* link = nullptr;
    for (unsigned int l = fromPoly->firstLink; l != DT_NULL_LINK; l = fromTile->links[l].next) {
        if (fromTile->links[l].ref == to) {
            link = &fromTile->links[l];
            break;
        }
    }
    if (!link) return p;
    const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
    const float* v1 =
        &fromTile->verts[fromPoly->verts[(link->edge + 1) % static_cast<int>(fromPoly->vertCount)] * 3];
    dtVcopy(p.left, v0);
    dtVcopy(p.right, v1);
    // A link across a tile border covers only part of the edge.
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255)) {
        const float s = 1.0f / 255.0f;
        dtVlerp(p.left, v0, v1, link->bmin * s);
        dtVlerp(p.right, v0, v1, link->bmax * s);
    }
    p.ok = true;
    return p;
}

// The funnel over the corridor's portals, as the mesh query's straight path walks it (no off-mesh
// links, no crossings), with the portals of polygons the corridor still holds kept from earlier steps.
int NavCrowd::StraightPath(int idx, const float* start, const float* end, float* verts, unsigned char* flags,
                           dtPolyRef* refs, int max) {
    const dtPolyRef* path = agents_[idx].corridor.getPath();
    const int npath = agents_[idx].corridor.getPathCount();
    if (npath == 0 || !path[0]) return 0;
    PortalCache& cache = portals_[static_cast<size_t>(idx)];
    AlignPortals(cache, path, npath);
    int count = 0;
    float closestStart[3], closestEnd[3];
    if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[0], start, closestStart))) return 0;
    if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[npath - 1], end, closestEnd))) return 0;
    if (!AppendVertex(closestStart, DT_STRAIGHTPATH_START, path[0], verts, flags, refs, count, max))
        return count;
    if (npath > 1) {
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, closestStart);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        int i = 0;
        // The funnel closed over one of its sides: that side's point is the next corner, and the walk
        // starts again from the portal after it. False once the path is full or ends there.
        const auto closeAt = [&](const float* side, int sideIndex, dtPolyRef sideRef) {
            dtVcopy(apex, side);
            apexIndex = sideIndex;
            if (!AppendVertex(apex, sideRef ? 0 : DT_STRAIGHTPATH_END, sideRef, verts, flags, refs, count,
                              max))
                return false;
            dtVcopy(portalLeft, apex);
            dtVcopy(portalRight, apex);
            leftIndex = rightIndex = apexIndex;
            i = apexIndex;
            return true;
        };
        for (; i < npath; ++i) {
            float left[3], right[3];
            if (i + 1 < npath) {
                const Portal& portal = PortalAt(cache, i);
                if (!portal.ok) {
                    // The next polygon is gone: the path ends at the point of this one nearest the end.
                    if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[i], end, closestEnd)))
                        return count;
                    AppendVertex(closestEnd, 0, path[i], verts, flags, refs, count, max);
                    return count;
                }
                dtVcopy(left, portal.left);
                dtVcopy(right, portal.right);
                // Starting right on the first portal: it is passed already.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
            } else {
                dtVcopy(left, closestEnd);
                dtVcopy(right, closestEnd);
            }
            if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightRef = (i + 1 < npath) ? path[i + 1] : 0;
                    rightIndex = i;
                } else {
                    if (!closeAt(portalLeft, leftIndex, leftRef)) return count;
                    continue;
                }
            }
            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftRef = (i + 1 < npath) ? path[i + 1] : 0;
                    leftIndex = i;
                } else {
                    if (!closeAt(portalRight, rightIndex, rightRef)) return count;
                    continue;
                }
            }
        }
    }
    AppendVertex(closestEnd, DT_STRAIGHTPATH_END, 0, verts, flags, refs, count, max);
    return count;
}

void NavCrowd::Steer() {
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState == DT_CROWDAGENT_TARGET_NONE ||
            !plans_[static_cast<size_t>(idx)])
            continue;
        float dvel[3] = {0, 0, 0};
        if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
            dtVcopy(dvel, ag.targetPos);
            ag.desiredSpeed = dtVlen(ag.targetPos);
        } else {
            if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
                SmoothSteerDirection(ag, dvel);
            else
                StraightSteerDirection(ag, dvel);
            // Slows down over the last two radii of the path.
            const float slowDownRadius = ag.params.radius * 2;
            const float speedScale = DistanceToGoal(ag, slowDownRadius) / slowDownRadius;
            ag.desiredSpeed = ag.params.maxSpeed;
            dtVscale(dvel, dvel, ag.desiredSpeed * speedScale);
        }
        if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
            const float separationDist = ag.params.collisionQueryRange;
            const float invSeparationDist = 1.0f / separationDist;
            float w = 0;
            float disp[3] = {0, 0, 0};
            for (int j = 0; j < ag.nneis; ++j) {
                const dtCrowdAgent& nei = agents_[ag.neis[j].idx];
                float diff[3];
                dtVsub(diff, ag.npos, nei.npos);
                diff[1] = 0;
                const float distSqr = dtVlenSqr(diff);
                if (distSqr < 0.00001f || distSqr > dtSqr(separationDist)) continue;
                const float dist = std::sqrt(distSqr);
                const float weight = ag.params.separationWeight * (1.0f - dtSqr(dist * invSeparationDist));
                dtVmad(disp, disp, diff, weight / dist);
                w += 1.0f;
            }
            if (w > 0.0001f) {
                dtVmad(dvel, dvel, disp, 1.0f / w);
                // Held to the desired speed (by the ratio of the squares, as the crowd always has).
                const float speedSqr = dtVlenSqr(dvel);
                const float desiredSqr = dtSqr(ag.desiredSpeed);
                if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
            }
        }
        dtVcopy(ag.dvel, dvel);
    }
}

void NavCrowd::PlanVelocities() {
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || !plans_[static_cast<size_t>(idx)]) continue;
        // Not wanting to move, nor pushed by the separation: every sample of the avoidance would be
        // the standstill.
        const bool still = ag.desiredSpeed == 0.0f && ag.dvel[0] == 0.0f && ag.dvel[2] == 0.0f;
        if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) || still) {
            dtVcopy(ag.nvel, ag.dvel);
            continue;
        }
        obstacles_->reset();
        for (int j = 0; j < ag.nneis; ++j) {
            const dtCrowdAgent& nei = agents_[ag.neis[j].idx];
            obstacles_->addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
        }
        // Walls the agent stands in front of.
        for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
            const float* s = ag.boundary.getSegment(j);
            if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
            obstacles_->addSegment(s, s + 3);
        }
        obstacles_->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel,
                                           ag.nvel, &avoidance_[ag.params.obstacleAvoidanceType], nullptr);
    }
}

void NavCrowd::Integrate(float dt) {
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        // Velocity changes no faster than the acceleration allows.
        const float maxDelta = ag.params.maxAcceleration * dt;
        float dv[3];
        dtVsub(dv, ag.nvel, ag.vel);
        const float ds = dtVlen(dv);
        if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
        dtVadd(ag.vel, ag.vel, dv);
        if (dtVlen(ag.vel) > 0.0001f)
            dtVmad(ag.npos, ag.npos, ag.vel, dt);
        else
            dtVset(ag.vel, 0, 0, 0);
    }
}

void NavCrowd::ResolveCollisions() {
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        for (int idx : active_) {
            dtCrowdAgent& ag = agents_[idx];
            if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
            dtVset(ag.disp, 0, 0, 0);
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j) {
                const int other = ag.neis[j].idx;
                const dtCrowdAgent& nei = agents_[other];
                float diff[3];
                dtVsub(diff, ag.npos, nei.npos);
                diff[1] = 0;
                float dist = dtVlenSqr(diff);
                if (dist > dtSqr(ag.params.radius + nei.params.radius)) continue;
                dist = std::sqrt(dist);
                float pen = (ag.params.radius + nei.params.radius) - dist;
                if (dist < 0.0001f) {
                    // On top of each other: the two push apart sideways, in opposite directions.
                    if (idx > other)
                        dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
                    else
                        dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
                    pen = 0.01f;
                } else {
                    pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolveFactor;
                }
                dtVmad(ag.disp, ag.disp, diff, pen);
                w += 1.0f;
            }
            if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / w);
        }
        for (int idx : active_) {
            dtCrowdAgent& ag = agents_[idx];
            if (ag.state == DT_CROWDAGENT_STATE_WALKING) dtVadd(ag.npos, ag.npos, ag.disp);
        }
    }
}

void NavCrowd::MoveAlongMesh() {
    for (int idx : active_) {
        dtCrowdAgent& ag = agents_[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        Moved& last = lastMoved_[static_cast<size_t>(idx)];
        // Standing where the last walk left it, on the same polygon: the corridor is where it was.
        if (!(last.valid && ag.npos[0] == last.pos[0] && ag.npos[1] == last.pos[1] &&
              ag.npos[2] == last.pos[2] && ag.corridor.getFirstPoly() == last.ref)) {
            ag.corridor.movePosition(ag.npos, query_, &filter_);
            dtVcopy(ag.npos, ag.corridor.getPos());
            last = {true, {ag.npos[0], ag.npos[1], ag.npos[2]}, ag.corridor.getFirstPoly()};
        }
        // Without a path the corridor is the polygon underfoot.
        if (!NeedsPath(ag)) {
            ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
            ag.partial = false;
        }
    }
}

}  // namespace engine
