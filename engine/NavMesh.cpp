/*
 * Keeps a navigation mesh in step with the World's static colliders and moves agents over it.
 * Colliders become solid boxes, boxes become triangles, and the mesh is loaded from the cache,
 * baked whole or patched tile by tile. Position and path queries as well as OnFrame go through
 * EnsureBaked, which compares the scene signature and the physics' static version with those of
 * the last bake. OnFrame then reads the transforms, steps the crowd at a fixed rate and writes the
 * results back.
 */
#include "engine/NavMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NavMeshAgent.h"
#include "engine/NavMeshCache.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {

// Scenery changing during play is rebaked at most this often (real seconds).
constexpr double kRebakeInterval = 1.0;
// A transform further than this from where its agent put it was moved by hand.
constexpr float kMovedByHand = 1e-3f;

// Folds the scene count and the handles, in order, into one number that wraps modulo 2^64. Handles
// 5 and 7 give 2, then 2 * 1000003 + 5 = 2000011, then 2000011 * 1000003 + 7 = 2000017000040.
uint64_t SceneSignature() {
    World* w = World::current();
    if (!w) return 0;
    uint64_t sig = w->loadedScenes().size();
    for (const auto& s : w->loadedScenes()) sig = sig * 1000003u + s->handle();
    return sig;
}

}  // namespace

namespace NavMesh {

bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int /*areaMask*/) {
    NavigationSystem& nav = NavigationSystem::Get();
    nav.EnsureBaked();
    hit = {};
    auto found = nav.nav().SamplePosition(sourcePosition, maxDistance);
    if (!found) return false;
    hit.position = *found;
    hit.distance = Vector3::Distance(sourcePosition, *found);
    hit.hit = true;
    return true;
}

// True does not prove that the target was reached: FindPath ends a blocked walk at the point of
// its last polygon closest to the target.
bool CalculatePath(Vector3 source, Vector3 target, std::vector<Vector3>& corners) {
    NavigationSystem& nav = NavigationSystem::Get();
    nav.EnsureBaked();
    corners = nav.nav().FindPath(source, target);
    return !corners.empty();
}

void Bake() {
    NavigationSystem::Get().Bake();
}

// Only stored: the mask takes effect when scenery is next collected, so call Bake() to apply it at
// once.
void SetWalkableLayers(int layerMask) {
    NavigationSystem::Get().walkableLayers = layerMask;
}

void SetBuildSettings(const NavBuildSettings& settings) {
    NavigationSystem::Get().settings = settings;
}

}  // namespace NavMesh

NavigationSystem& NavigationSystem::Get() {
    World* w = World::current();
    assert(w && "navigation needs a World");
    if (NavigationSystem* found = w->GetSystem<NavigationSystem>()) return *found;
    NavigationSystem& made = w->AddSystem<NavigationSystem>();
    made.cacheDirectory = w->navigationOptions().cacheDirectory;
    return made;
}

NavigationSystem* NavigationSystem::Find() {
    World* w = World::current();
    return w ? w->GetSystem<NavigationSystem>() : nullptr;
}

void NavigationSystem::OnSceneLoaded(Scene&) {
    scenesChanged_ = true;
}
void NavigationSystem::OnSceneUnloaded(Scene&) {
    scenesChanged_ = true;
}

// Chooses between doing nothing, queuing tiles and a whole bake. Comparing signatures here lets a
// query notice a changed set of scenes without waiting for the scene hooks, and scenesChanged_
// bypasses the rebake interval.
void NavigationSystem::EnsureBaked() {
    uint64_t scenes = SceneSignature();
    if (scenes != sceneSignature_) {
        sceneSignature_ = scenes;
        scenesChanged_ = true;
    }
    PhysicsSystem* physics = Physics();
    // In play (agents ask for destinations every tick) changed scenery is seen as the physics tick
    // counts it: colliders that came, went or were moved by hand.
    if (baked_ && !scenesChanged_) {
        if (!physics || physics->staticVersion() == bakedVersion_) return;
        // Returning early loses nothing: bakedVersion_ keeps the old count, so a change seen 0.3 s
        // after a bake is found again by the first call at 1 s or later.
        if (Time::unscaledTimeAsDouble() - lastBakeTime_ < kRebakeInterval) return;
    }
    // The first bake and a scene change count every collider now.
    if (physics) physics->SyncIfDirty();
    uint64_t version = physics ? physics->staticVersion() : 0;
    if (baked_ && version == bakedVersion_) {
        scenesChanged_ = false;  // the scenes that came or went brought no scenery
        return;
    }
    if (baked_ && !scenesChanged_ && Time::unscaledTimeAsDouble() - lastBakeTime_ < kRebakeInterval) return;
    // Scenery changed in place: only its tiles, over the next frames. A scene load bakes it all.
    if (baked_ && !scenesChanged_ && nav_.HasMesh()) {
        Pieces pieces = CollectScenery();
        bakedVersion_ = physics ? physics->staticVersion() : 0;
        lastBakeTime_ = Time::unscaledTimeAsDouble();
        if (QueueChangedTiles(std::move(pieces))) return;
    }
    Bake();
}

PhysicsSystem* NavigationSystem::Physics() {
    if (!physics_) physics_ = PhysicsSystem::Find();
    return physics_;
}

NavigationSystem::Pieces NavigationSystem::CollectScenery() const {
    Pieces pieces;
    if (!physics_) return pieces;
    for (const Collider* c : physics_->StaticColliders()) {
        PhysicsShape s;
        if (!c->BuildShape(s)) continue;
        const Transform& t = c->transform();
        Piece piece;
        piece.rotation = t.rotation() * s.rotation;
        piece.center = t.position() + t.rotation() * s.center;
        // The mask with 31 keeps the shift in range. Layer 3 with walkableLayers 8 gives (8 >> 3)
        // & 1 = 1; with 4 it gives 0 and the piece only blocks.
        piece.walkable = (walkableLayers >> (c->gameObject().layer() & 31)) & 1;
        // Round shapes by their bounding box.
        switch (s.type) {
            case PhysicsShape::Type::Box:
                piece.half = s.halfExtents;
                break;
            case PhysicsShape::Type::Sphere:
                piece.half = {s.radius, s.radius, s.radius};
                break;
            // Direction 0 lies along x, 2 along z, anything else along y. Height 2 and radius 0.5
            // along y give half sizes 0.5, 1, 0.5.
            case PhysicsShape::Type::Capsule: {
                float h = s.height * 0.5f;
                piece.half = s.direction == 0   ? Vector3{h, s.radius, s.radius}
                             : s.direction == 2 ? Vector3{s.radius, s.radius, h}
                                                : Vector3{s.radius, h, s.radius};
                break;
            }
        }
        pieces.emplace_back(c->id(), piece);
    }
    return pieces;
}

NavGeometry NavigationSystem::GeometryOf(const Pieces& pieces) {
    NavGeometry geometry;
    for (const auto& [id, p] : pieces) geometry.AddBox(p.center, p.rotation, p.half, p.walkable);
    return geometry;
}

// The bookkeeping comes before the work, so scenery without a walkable floor still counts as baked
// and is not tried again every frame.
void NavigationSystem::Bake() {
    // Called for its side effect: CollectScenery is const and reads physics_ directly, so without
    // this lookup a first bake could find no colliders.
    Physics();
    Pieces pieces = CollectScenery();
    bakedVersion_ = physics_ ? physics_->staticVersion() : 0;
    baked_ = true;
    scenesChanged_ = false;
    sceneSignature_ = SceneSignature();
    lastBakeTime_ = Time::unscaledTimeAsDouble();
    pending_.clear();
    lastBakeFromCache_ = false;
    ++wholeBakes_;
    const NavGeometry geometry = GeometryOf(pieces);
    bakedPieces_ = std::move(pieces);
    if (geometry.empty()) {
        nav_.Clear();
        return;
    }
    const uint64_t key = cacheDirectory.empty() ? 0 : NavMeshCache::Key(geometry, settings);
    if (!cacheDirectory.empty()) {
        if (std::optional<std::vector<uint8_t>> saved = NavMeshCache::Load(cacheDirectory, key)) {
            // Load checks the bytes against the grid this scenery gives. A failure leaves no mesh,
            // and a successful Build below is stored over the same file.
            if (nav_.Load(*saved, geometry, settings)) {
                lastBakeFromCache_ = true;
                return;
            }
            Log::Warning("Navigation cache: " + NavMeshCache::FileFor(cacheDirectory, key).string() +
                         " does not fit the scenery; baking the mesh afresh");
        }
    }
    if (!nav_.Build(geometry, settings)) {
        Log::Warning("Navigation mesh: the static scenery has no walkable floor");
        return;
    }
    if (!cacheDirectory.empty()) NavMeshCache::Store(cacheDirectory, key, nav_.Save());
}

// Compares boxes by collider id with those last baked. A collider moved from x = 0 to x = 10
// queues the tiles at both places, a new one its own, a vanished one those it left.
bool NavigationSystem::QueueChangedTiles(Pieces pieces) {
    const NavGeometry geometry = GeometryOf(pieces);
    // Regrid refuses scenery outside the baked bounds or a changed cell or tile size. On success
    // it swaps in the new triangles, which tiles already pending are then cut from too.
    if (geometry.empty() || !nav_.Regrid(geometry, settings)) return false;
    // Both ends of a change matter: where a collider was and where it is now.
    std::map<uint64_t, const Piece*> before;
    for (const auto& [id, p] : bakedPieces_) before.emplace(id, &p);
    std::vector<const Piece*> changed;
    for (const auto& [id, p] : pieces) {
        auto it = before.find(id);
        if (it != before.end() && *it->second == p) {
            before.erase(it);
            continue;
        }
        changed.push_back(&p);
        if (it != before.end()) {
            changed.push_back(it->second);
            before.erase(it);
        }
    }
    for (const auto& [id, p] : before) changed.push_back(p);  // gone
    for (const Piece* p : changed) {
        NavGeometry box;
        box.AddBox(p->center, p->rotation, p->half, p->walkable);
        Vector3 lo = box.vertices[0], hi = box.vertices[0];
        for (Vector3 v : box.vertices) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        for (int tile : nav_.TilesTouching(lo, hi))
            if (std::find(pending_.begin(), pending_.end(), tile) == pending_.end()) pending_.push_back(tile);
    }
    // Must come last: before and changed hold pointers into the old bakedPieces_ and into pieces.
    bakedPieces_ = std::move(pieces);
    return true;
}

// Needs a non-empty pending_. A tile with floor takes nine stages, so at one stage per frame three
// such tiles take 27 frames.
void NavigationSystem::RebuildPendingTiles() {
    // The first pending tile is the one under way; a change of scenery drops a rebuild under way,
    // which then starts again on the new scenery.
    if (!nav_.RebuildingTile()) nav_.BeginTileRebuild(pending_.front());
    for (int i = 0; i < kTileStagesPerFrame; ++i) {
        if (!nav_.StepTileRebuild()) continue;
        pending_.erase(pending_.begin());
        ++tilesRebuilt_;
        return;
    }
}

NavAgentParams NavigationSystem::ParamsOf(const NavMeshAgent& a) const {
    NavAgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    return p;
}

// The crowd works on the mesh surface: an object at y = 3 with baseOffset 1 is entered at y = 2.
// Without a mesh the agent is still registered, and placing it is tried again when one is
// installed.
void NavigationSystem::Add(NavMeshAgent& a) {
    agents_[a.id()] = &a;
    a.system_ = this;
    Vector3 p = a.transform().position() - Vector3{0, a.baseOffset, 0};
    a.applied_ = ParamsOf(a);
    a.agent_ = nav_.AddAgent(p, a.applied_);
    a.stoppedApplied_ = false;
    a.warnedOffMesh_ = false;
    a.lastWritten_ = a.transform().position();
}

void NavigationSystem::Remove(NavMeshAgent& a) {
    if (agents_.erase(a.id()) == 0) return;
    nav_.RemoveAgent(a.agent_);
    a.agent_ = 0;
    a.system_ = nullptr;
}

// applied_ holds what the crowd was last told. A setting added to ParamsOf must be compared here
// too, or its changes are not sent.
void NavigationSystem::Refresh(NavMeshAgent& a) {
    if (!a.agent_) return;
    NavAgentParams p = ParamsOf(a);
    if (p.radius != a.applied_.radius || p.height != a.applied_.height || p.speed != a.applied_.speed ||
        p.acceleration != a.applied_.acceleration || p.stoppingDistance != a.applied_.stoppingDistance) {
        a.applied_ = p;
        nav_.SetParams(a.agent_, p);
    }
    if (a.isStopped != a.stoppedApplied_) {
        a.stoppedApplied_ = a.isStopped;
        nav_.SetStopped(a.agent_, a.isStopped);
    }
}

void NavigationSystem::SyncAgent(NavMeshAgent& a) {
    Refresh(a);
    Vector3 now = a.transform().position();
    // Measured from the last written position, which then moves along, so one teleport warps the
    // agent once.
    if (a.updatePosition && Vector3::Distance(now, a.lastWritten_) > kMovedByHand) {
        nav_.Warp(a.agent_, now - Vector3{0, a.baseOffset, 0});
        a.lastWritten_ = now;
        a.placedByHand_ = true;
    }
}

void NavigationSystem::WriteBack(NavMeshAgent& a, float dt, float sinceStep) {
    const NavWorld::AgentState state = nav_.State(a.agent_);
    if (!state.onMesh) {
        if (nav_.HasMesh() && !a.warnedOffMesh_) {
            a.warnedOffMesh_ = true;
            Log::Warning("Navigation agent '" + a.gameObject().name +
                         "' is not close enough to the navigation mesh");
        }
        return;
    }
    // Turning first: it reads the world rotation, which the position write below would make the
    // transform compose again.
    if (a.updateRotation) Turn(a, state.velocity, dt);
    // An agent put somewhere by hand this frame stays where it was put until the next one.
    if (a.updatePosition && !a.placedByHand_) {
        // Runs ahead of the crowd between steps: at 3 units per second, 0.05 s after a step, by
        // 0.15 units. Storing the same value in lastWritten_ keeps SyncAgent from taking this for
        // a move by hand.
        const Vector3 p = state.position + state.velocity * sinceStep + Vector3{0, a.baseOffset, 0};
        a.transform().SetPosition(p);
        a.lastWritten_ = p;
    }
    a.placedByHand_ = false;
}

// Ignores vertical motion and keeps the facing at 0.01 units per second or less. At 120 degrees
// per second and a dt of 1/60 it turns 2 degrees a frame, so a quarter turn takes 45 frames.
void NavigationSystem::Turn(NavMeshAgent& a, Vector3 v, float dt) {
    v.y = 0;
    if (v.sqrMagnitude() <= 1e-4f) return;
    Transform& t = a.transform();
    // Already facing this motion: nothing to do until the crowd's next step changes it. The world
    // rotation is the parent's times the local one, so those two tell without composing it.
    const Quaternion above = t.parent() ? t.parent()->rotation() : Quaternion{};
    if (a.faced_ && v == a.facedVelocity_ && t.localRotation() == a.facedLocal_ && above == a.facedAbove_)
        return;
    const Quaternion now = t.rotation();
    const Quaternion target = Quaternion::LookRotation(v);
    const float maxDegrees = std::max(a.angularSpeed, 0.0f) * dt;
    a.faced_ = Quaternion::Angle(now, target) <= maxDegrees;
    t.SetRotation(Quaternion::RotateTowards(now, target, maxDegrees));
    // Recorded only when the turn is complete, with the local rotation read back after
    // SetRotation. A new velocity, a turned parent or a rotation by hand then breaks the match
    // above and turning resumes.
    if (a.faced_) {
        a.facedVelocity_ = v;
        a.facedLocal_ = t.localRotation();
        a.facedAbove_ = above;
    }
}

void NavigationSystem::OnFrame(float dt) {
    EnsureBaked();
    if (!pending_.empty()) RebuildPendingTiles();
    if (dt <= 0.0f) return;
    for (auto& [id, a] : agents_) SyncAgent(*a);
    // 1/60 s frames summed in binary must still add up to whole steps.
    constexpr double kSlack = 1e-9;
    sinceStep_ += dt;
    // A dt of 0.1 takes one step and leaves about 0.033 s for WriteBack to extrapolate. The clamp
    // keeps the slack from leaving a negative remainder.
    while (sinceStep_ + kSlack >= kStep) {
        sinceStep_ = std::max(0.0, sinceStep_ - kStep);
        nav_.Update(static_cast<float>(kStep));
    }
    for (auto& [id, a] : agents_) WriteBack(*a, dt, static_cast<float>(sinceStep_));
}

}  // namespace engine
