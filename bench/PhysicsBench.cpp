// One physics tick plus one crowd update of a battle-sized scene: a 200 x 200 world with forty
// obstacles and 200 rigid bodies: 60 zombies walking at the squad (kinematic, moved by their
// agents), 20 survivors (dynamic) and 120 bullets in flight. Also sight rays and the bake, and
// the physics step alone with a crowd laid out as a match at the cap lays it out.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Collider.h"
#include "engine/NavMesh.h"
#include "engine/NavMeshAgent.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr int kZombieLayer = 8, kBulletLayer = 9, kSurvivorLayer = 10;

GameObject& StaticBox(const char* name, Vector3 center, Vector3 size, Quaternion rot = {}) {
    GameObject& o = GameObject::Create(name);
    o.SetStatic(true);
    o.transform().SetPositionAndRotation(center, rot);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

void BuildWorld() {
    StaticBox("Ground", {0, -0.5f, 0}, {200, 1, 200});
    for (int i = 0; i < 40; ++i) {
        float x = -90.0f + float(i % 8) * 25.0f, z = -80.0f + float(i / 8) * 35.0f;
        StaticBox("Obstacle", {x, 1.5f, z}, {6, 3, 2}, Quaternion::Euler(0, float(i) * 17.0f, 0));
    }
}

struct Battle {
    std::unique_ptr<World> world;
    std::vector<NavMeshAgent*> zombies;
    std::vector<Rigidbody*> bullets;

    Battle() {
        world = std::make_unique<World>(WorldOptions{.seed = 7});
        BuildWorld();
        Physics::IgnoreLayerCollision(kBulletLayer, kBulletLayer);
        Physics::IgnoreLayerCollision(kBulletLayer, kSurvivorLayer);
        // 60 zombies on a ring round the squad.
        for (int i = 0; i < 60; ++i) {
            float a = float(i) * 6.0f * Mathf::Deg2Rad;
            GameObject& z = GameObject::Create("Zombie");
            z.SetLayer(kZombieLayer);
            z.transform().SetPosition({std::cos(a) * 25.0f, 0, std::sin(a) * 25.0f});
            z.AddComponent<Rigidbody>().SetKinematic(true);
            auto& c = z.AddComponent<CapsuleCollider>();
            c.SetCenter({0, 1, 0});
            zombies.push_back(&z.AddComponent<NavMeshAgent>());
        }
        // 20 survivors: dynamic capsules pushed by velocity.
        for (int i = 0; i < 20; ++i) {
            GameObject& s = GameObject::Create("Survivor");
            s.SetLayer(kSurvivorLayer);
            s.transform().SetPosition({float(i % 5) * 1.5f - 3.0f, 0.05f, float(i / 5) * 1.5f - 3.0f});
            auto& rb = s.AddComponent<Rigidbody>();
            rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
            s.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
        }
        // 120 bullets flying outwards.
        for (int i = 0; i < 120; ++i) {
            float a = float(i) * 3.0f * Mathf::Deg2Rad;
            GameObject& b = GameObject::Create("Bullet");
            b.SetLayer(kBulletLayer);
            b.transform().SetPosition({std::cos(a) * 2.0f, 1.0f, std::sin(a) * 2.0f});
            auto& rb = b.AddComponent<Rigidbody>();
            rb.SetUseGravity(false);
            b.AddComponent<SphereCollider>().SetRadius(0.1f);
            bullets.push_back(&rb);
        }
        world->Step(0.0);
        NavMesh::Bake();
        for (auto* z : zombies) z->SetDestination({0, 0, 0});
        Refire();
        // Let the crowd get going before measuring.
        for (int i = 0; i < 30; ++i) world->Step(0.02);
    }

    // Bullets that hit something stop; send them out again so the tick keeps its load.
    void Refire() {
        for (size_t i = 0; i < bullets.size(); ++i) {
            float a = float(i) * 3.0f * Mathf::Deg2Rad;
            Rigidbody* rb = bullets[i];
            if (rb->velocity().sqrMagnitude() < 1.0f || rb->transform().position().magnitude() > 30.0f) {
                rb->transform().SetPosition({std::cos(a) * 2.0f, 1.0f, std::sin(a) * 2.0f});
                rb->SetVelocity(Vector3{std::cos(a), 0, std::sin(a)} * 20.0f);
            }
        }
    }
};

// A frame of exactly one physics tick: physics step and contacts, then the crowd update.
void BM_BattleTick(benchmark::State& state) {
    Battle battle;
    int frame = 0;
    for (auto _ : state) {
        battle.world->Step(0.02);
        if (++frame % 50 == 0) {
            state.PauseTiming();
            battle.Refire();
            for (auto* z : battle.zombies) z->SetDestination({0, 0, 0});
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = 200;
    state.counters["agents"] = 60;
}
BENCHMARK(BM_BattleTick)->Unit(benchmark::kMillisecond);

// A hundred sight rays, survivors looking for zombies as the squad does on a busy frame.
void BM_SightRays(benchmark::State& state) {
    Battle battle;
    std::vector<Vector3> targets;
    for (auto* z : battle.zombies) targets.push_back(z->transform().position());
    const int mask = 1 << kZombieLayer;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            Vector3 from{float(i % 5) * 1.5f - 3.0f, 1.0f, float(i / 20) * 1.5f - 3.0f};
            Vector3 to = targets[size_t(i) % targets.size()];
            RaycastHit hit;
            hits += Physics::Raycast(from, {to.x - from.x, 1.0f, to.z - from.z}, hit, 30.0f, mask) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SightRays)->Unit(benchmark::kMicrosecond);

// The physics step of a match at the cap, without the game: zombies (kinematic capsules) milling
// round five drop places (kinematic trigger spheres) among trees (static trigger spheres) and
// scenery, posed every step and left for the step to take their bounds (as the physics system
// poses them), and a squad of six dynamic capsules pushed across the ground. Per iteration: the
// poses and one step.
void BM_StepCrowd(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    constexpr float kDt = 0.02f;
    PhysicsWorld world;
    uint64_t key = 1;
    auto add = [&](BodyDesc desc, PhysicsShape shape) {
        shape.key = key++;
        shape.layer = desc.layer;
        desc.shapes = {shape};
        return world.CreateBody(desc);
    };
    const PhysicsShape box{.type = PhysicsShape::Type::Box};
    const PhysicsShape capsule{
        .type = PhysicsShape::Type::Capsule, .radius = 0.4f, .height = 1.8f, .center = {0, 0.9f, 0}};
    add({.position = {0, -0.5f, 0}}, PhysicsShape{.halfExtents = {100, 0.5f, 100}});
    for (int i = 0; i < 40; ++i) {
        PhysicsShape wall = box;
        wall.halfExtents = {3, 1.5f, 1};
        add({.position = {-90.0f + float(i % 8) * 25.0f, 1.5f, -80.0f + float(i / 8) * 35.0f},
             .rotation = Quaternion::Euler(0, float(i) * 17.0f, 0)},
            wall);
    }
    for (int i = 0; i < 16; ++i)
        add({.isTrigger = true,
             .layer = 2,
             .position = {float(i % 4) * 12.0f - 18.0f, 0, float(i / 4) * 12.0f - 18.0f}},
            PhysicsShape{.type = PhysicsShape::Type::Sphere, .radius = 1.5f, .center = {0, 1, 0}});
    std::vector<Vector3> drops;
    for (int i = 0; i < 5; ++i) {
        float a = float(i) * 72.0f * Mathf::Deg2Rad;
        drops.push_back({std::cos(a) * 8.0f, 0, std::sin(a) * 8.0f});
        add({.kind = BodyKind::Kinematic,
             .isTrigger = true,
             .owner = key + 1000,
             .layer = 2,
             .position = drops.back()},
            PhysicsShape{.type = PhysicsShape::Type::Sphere, .radius = 2.0f});
    }
    std::vector<PhysicsWorld::BodyId> crowd;
    for (int i = 0; i < zombies; ++i)
        crowd.push_back(add({.kind = BodyKind::Kinematic, .owner = key + 1000, .layer = 8}, capsule));
    std::vector<PhysicsWorld::BodyId> squad;
    for (int i = 0; i < 6; ++i) {
        squad.push_back(add({.kind = BodyKind::Dynamic,
                             .owner = key + 1000,
                             .layer = 9,
                             .position = {float(i % 3) * 1.2f - 1.2f, 0.02f, float(i / 3) * 1.2f - 0.6f}},
                            capsule));
        world.SetFreeze(squad.back(), {1, 1, 1}, {0, 0, 0});
    }
    int step = 0;
    auto tick = [&] {
        float t = float(step++) * kDt;
        for (size_t i = 0; i < crowd.size(); ++i) {
            // Each zombie circles its drop place, every other one turning on the spot for a while.
            float phase = float(i) * 0.7f, radius = 2.5f + float(i % 7) * 0.6f;
            float a = phase + t * 0.5f;
            Vector3 centre = drops[i % drops.size()];
            float heading = (i % 2 == 0 && std::fmod(t + phase, 3.0f) < 1.0f) ? std::fmod(t, 1.0f) * 360.0f
                                                                              : a * Mathf::Rad2Deg;
            world.SetPose(crowd[i], centre + Vector3{std::cos(a) * radius, 0, std::sin(a) * radius},
                          Quaternion::Euler(0, heading, 0), false, false);
        }
        Vector3 push{std::cos(t * 0.3f) * 3.0f, 0, std::sin(t * 0.3f) * 3.0f};
        for (PhysicsWorld::BodyId id : squad) {
            Vector3 v = world.LinearVelocity(id);
            world.SetLinearVelocity(id, {push.x, v.y, push.z});
        }
        world.Step(kDt);
    };
    for (int i = 0; i < 100; ++i) tick();  // the squad lands and the crowd spreads out
    size_t events = 0;
    for (auto _ : state) {
        tick();
        events += world.Events().size();
    }
    state.counters["bodies"] = static_cast<double>(world.BodyCount());
    state.counters["events_per_step"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepCrowd)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

void BM_BakeWorld(benchmark::State& state) {
    World world;
    BuildWorld();
    world.Step(0.0);
    for (auto _ : state) NavMesh::Bake();
    state.counters["tiles"] = NavigationSystem::Get().nav().TileCount();
}
BENCHMARK(BM_BakeWorld)->Unit(benchmark::kMillisecond);

}  // namespace
