// Our crowd step against Detour's own: the same agents, targets and mesh changes must move the same.
#include "engine/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavWorld.h"

namespace engine {
namespace {

constexpr int kAgents = 16;
// Fifteen steps make one second, so 150 steps are ten seconds of walking.
constexpr float kStep = 1.0f / 15.0f;
constexpr float kMaxRadius = 2.0f;

// A 60 x 60 floor over several tiles, pillars to steer round, and a walled pen nobody can enter.
NavGeometry Yard(bool extraWall) {
    // The boxes are given by centre and half extents: the floor's centre at -0.5 with half height
    // 0.5 puts its top at y = 0, where the agents walk.
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {}, {30, 0.5f, 30}, true);
    for (int i = 0; i < 6; ++i)
        g.AddBox({-15.0f + 6.0f * static_cast<float>(i), 1.5f, (i % 2) ? 4.0f : -4.0f},
                 Quaternion::Euler(0, 20.0f * static_cast<float>(i), 0), {1.5f, 1.5f, 0.8f}, false);
    // The four walls stand round (20, 20) and overlap at the corners, each reaching from 15.5 to
    // 24.5, so no gap is left.
    for (Vector3 c : {Vector3{20, 1.5f, 16}, Vector3{20, 1.5f, 24}})
        g.AddBox(c, {}, {4.5f, 1.5f, 0.5f}, false);
    for (Vector3 c : {Vector3{16, 1.5f, 20}, Vector3{24, 1.5f, 20}})
        g.AddBox(c, {}, {0.5f, 1.5f, 4.5f}, false);
    if (extraWall) g.AddBox({0, 1.5f, -12}, {}, {8, 1.5f, 0.5f}, false);
    return g;
}

dtCrowdAgentParams Params(int i) {
    dtCrowdAgentParams p{};
    // Every third agent is twice as wide, and the ranges below scale with it: neighbours are
    // looked for within 5.4 instead of 2.7.
    p.radius = (i % 3 == 0) ? 0.9f : 0.45f;
    p.height = 2.0f;
    p.maxAcceleration = 12.0f;
    p.maxSpeed = 3.0f + 0.2f * static_cast<float>(i % 4);
    p.collisionQueryRange = p.radius * 6.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return p;
}

// Runs Detour's crowd and ours side by side on one mesh. The NavWorld is declared first so that it
// is destroyed last, after the crowds and the query that work on its mesh.
struct Pair {
    NavWorld nav;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> detour{dtAllocCrowd(), dtFreeCrowd};
    NavCrowd ours;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query{dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery};
    dtQueryFilter filter;

    // On failure ready stays false, so a test must check it before it adds agents.
    explicit Pair(int capacity = kAgents) : count(capacity) {
        if (!nav.Build(Yard(false), {})) return;
        dtNavMesh* mesh = nav.DetourMesh();
        ready = detour->init(count, kMaxRadius, mesh) && ours.Init(count, kMaxRadius, mesh) &&
                dtStatusSucceed(query->init(mesh, 2048));
        // Both crowds get the same avoidance settings in slot 0, the slot that the zeroed agent
        // parameters select; any difference here would make the velocities drift apart.
        dtObstacleAvoidanceParams oa = *detour->getObstacleAvoidanceParams(0);
        oa.velBias = 0.5f;
        oa.adaptiveDivs = 5;
        oa.adaptiveRings = 2;
        oa.adaptiveDepth = 1;
        detour->setObstacleAvoidanceParams(0, &oa);
        ours.AvoidanceParams(0) = oa;
    }

    void Add(Vector3 at, int i) {
        float p[3] = {at.x, at.y, at.z};
        const dtCrowdAgentParams params = Params(i);
        // The indices must agree, because later calls use one index for both crowds.
        EXPECT_EQ(detour->addAgent(p, &params), ours.AddAgent(p, params));
    }

    void Target(int idx, Vector3 at) {
        const float ext[3] = {4, 8, 4};
        float p[3] = {at.x, at.y, at.z}, on[3];
        dtPolyRef ref = 0;
        // The goal is moved onto the mesh once, and both crowds get the same polygon and point. A
        // ref of 0 means that no polygon lay within the search box.
        query->findNearestPoly(p, ext, &filter, &ref, on);
        ASSERT_NE(ref, 0u);
        detour->requestMoveTarget(idx, ref, on);
        ours.RequestMoveTarget(idx, ref, on);
    }

    // Steps both; the first agent whose place or velocity differs, -1 when none does.
    int StepAndCompare() {
        detour->update(kStep, nullptr);
        ours.Update(kStep, steps++);
        for (int i = 0; i < count; ++i) {
            const dtCrowdAgent* a = detour->getAgent(i);
            const dtCrowdAgent* b = ours.Agent(i);
            if (!a->active) continue;
            if (a->state != b->state || a->targetState != b->targetState || a->partial != b->partial)
                return i;
            // Compared exactly, without a tolerance: a tiny difference would grow with every step,
            // and this way it shows in the step where it arises.
            for (int k = 0; k < 3; ++k)
                if (a->npos[k] != b->npos[k] || a->vel[k] != b->vel[k]) return i;
        }
        return -1;
    }

    int count;
    bool ready = false;
    std::uint64_t steps = 0;
};

TEST(NavCrowdTest, MovesAgentsAsDetoursCrowdDoes) {
    Pair pair;
    ASSERT_TRUE(pair.ready);
    for (int i = 0; i < kAgents; ++i) {
        // Spreads the agents evenly over a full circle, 22.5 degrees apart, at 22 from the middle.
        const float a = static_cast<float>(i) * 6.2831853f / kAgents;
        pair.Add({std::cos(a) * 22.0f, 0, std::sin(a) * 22.0f}, i);
    }
    // Half converge on the middle, the others cross the yard; one is sent into the closed pen.
    for (int i = 0; i < kAgents; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / kAgents;
        pair.Target(i, i % 2 ? Vector3{0, 0, 0} : Vector3{-std::cos(a) * 20.0f, 0, -std::sin(a) * 20.0f});
    }
    // Replaces the target that agent 5 got in the loop, the middle of the yard.
    pair.Target(5, {20, 0, 20});
    for (int step = 0; step < 150; ++step) ASSERT_EQ(pair.StepAndCompare(), -1) << "step " << step;
    EXPECT_TRUE(pair.ours.Agent(5)->partial);  // the pen is out of reach
    // New orders mid-walk: a stop, and fresh targets that need planning anew.
    const float halt[3] = {0, 0, 0};
    // Every order has to go to both crowds before the next step, or the comparison fails for that
    // reason alone.
    pair.detour->requestMoveVelocity(2, halt);
    pair.ours.RequestMoveVelocity(2, halt);
    pair.detour->resetMoveTarget(3);
    pair.ours.ResetMoveTarget(3);
    for (int i = 6; i < kAgents; i += 3) pair.Target(i, {-25, 0, 25});
    for (int step = 0; step < 150; ++step) ASSERT_EQ(pair.StepAndCompare(), -1) << "step " << step;
}

TEST(NavCrowdTest, PicksNeighboursInAHordeAsDetoursCrowdDoes) {
    // Packed so tight that more agents stand near each one than the neighbour search looks at.
    constexpr int kHorde = 60;
    Pair pair(kHorde);
    ASSERT_TRUE(pair.ready);
    for (int i = 0; i < kHorde; ++i)
        pair.Add({-8.0f + 1.2f * static_cast<float>(i % 10), 0, 10.0f + 1.2f * static_cast<float>(i / 10)},
                 i);
    // Only three goals, one unit apart, so the crowd stays packed while it walks.
    for (int i = 0; i < kHorde; ++i) pair.Target(i, {static_cast<float>(i % 3) - 1.0f, 0, -20});
    for (int step = 0; step < 200; ++step) ASSERT_EQ(pair.StepAndCompare(), -1) << "step " << step;
}

TEST(NavCrowdTest, RebuiltTilesReplanAsDetoursCrowdDoes) {
    Pair pair;
    ASSERT_TRUE(pair.ready);
    for (int i = 0; i < kAgents; ++i) pair.Add({-20.0f + 2.5f * static_cast<float>(i), 0, -22}, i);
    for (int i = 0; i < kAgents; ++i) pair.Target(i, {static_cast<float>(i) - 8.0f, 0, 10});
    // At no more than 3.6 units a second, 20 steps cover at most 4.8, so everyone is still short
    // of z = -17 and the wall comes up ahead of them.
    for (int step = 0; step < 20; ++step) ASSERT_EQ(pair.StepAndCompare(), -1) << "step " << step;
    // A wall appears across their way: its tiles are rebuilt under both crowds.
    ASSERT_TRUE(pair.nav.Regrid(Yard(true), {}));
    // The box is the new wall's own footprint: x from -8 to 8 and z from -12.5 to -11.5.
    const std::vector<int> tiles = pair.nav.TilesTouching({-8, 0, -12.5f}, {8, 3, -11.5f});
    ASSERT_FALSE(tiles.empty());
    for (int tile : tiles) pair.nav.RebuildTile(tile);
    // Our crowd has to be told that the mesh changed; Detour's gets no such call and checks its
    // path polygons itself as it updates.
    pair.ours.MeshChanged();
    for (int step = 0; step < 200; ++step) ASSERT_EQ(pair.StepAndCompare(), -1) << "step " << step;
    // Past the wall's far face at -11.5, so each agent found its way round and none was left in
    // front of it.
    for (int i = 0; i < kAgents; ++i) EXPECT_GT(pair.ours.Agent(i)->npos[2], -11.0f) << "agent " << i;
}

TEST(NavCrowdTest, FarAgentsPlanningEveryOtherStepArriveAsSoon) {
    // The same walk across the yard, planned on every step and, while far, on every other one.
    NavWorld nav;
    ASSERT_TRUE(nav.Build(Yard(false), {}));
    NavCrowd every, halved;
    ASSERT_TRUE(every.Init(kAgents, kMaxRadius, nav.DetourMesh()));
    ASSERT_TRUE(halved.Init(kAgents, kMaxRadius, nav.DetourMesh()));
    // The only setting in which the two crowds differ, so a later arrival comes from the rarer
    // planning.
    halved.farPlanDistance = 8.0f;
    auto query =
        std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)>(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    ASSERT_TRUE(dtStatusSucceed(query->init(nav.DetourMesh(), 2048)));
    dtQueryFilter filter;
    const float ext[3] = {4, 8, 4}, goal[3] = {-20, 0, 20};
    float on[3];
    dtPolyRef ref = 0;
    query->findNearestPoly(goal, ext, &filter, &ref, on);
    ASSERT_NE(ref, 0u);
    for (NavCrowd* crowd : {&every, &halved}) {
        for (int i = 0; i < kAgents; ++i) {
            const float p[3] = {15.0f + 1.5f * static_cast<float>(i % 4), 0,
                                -25.0f + 1.5f * static_cast<float>(i / 4)};
            ASSERT_EQ(crowd->AddAgent(p, Params(i)), i);
            crowd->RequestMoveTarget(i, ref, on);
        }
    }
    // Holds the first step at which each agent came near the goal; -1 means not yet.
    std::vector<int> arrivedEvery(kAgents, -1), arrivedHalved(kAgents, -1);
    for (int step = 0; step < 600; ++step) {
        every.Update(kStep, static_cast<std::uint64_t>(step));
        halved.Update(kStep, static_cast<std::uint64_t>(step));
        for (int i = 0; i < kAgents; ++i) {
            // The distance is taken on the ground plane, and 8 leaves room for agents that have to
            // queue round the one goal they share.
            if (arrivedEvery[i] < 0 && dtVdist2D(every.Agent(i)->npos, on) < 8.0f) arrivedEvery[i] = step;
            if (arrivedHalved[i] < 0 && dtVdist2D(halved.Agent(i)->npos, on) < 8.0f) arrivedHalved[i] = step;
        }
    }
    for (int i = 0; i < kAgents; ++i) {
        ASSERT_GE(arrivedEvery[i], 0) << "agent " << i;
        ASSERT_GE(arrivedHalved[i], 0) << "agent " << i;
        // Integer arithmetic allows a tenth more plus five steps: an arrival at step 200 may
        // become 225.
        EXPECT_LE(arrivedHalved[i], arrivedEvery[i] * 11 / 10 + 5) << "agent " << i;
        // All of them end in the crowd round the goal, none stuck behind a pillar.
        EXPECT_LT(dtVdist2D(halved.Agent(i)->npos, on), 6.0f) << "agent " << i;
    }
}

}  // namespace
}  // namespace engine
