// Physics queries and the physics system.
//
// Game code asks `Physics::` for rays and sphere overlaps and receives contacts
// through its components' OnTriggerEnter / Stay / Exit and OnCollisionEnter
// hooks. The PhysicsSystem mirrors every enabled Rigidbody and Collider of the
// current World into the simulation (PhysicsWorld.h), once per physics tick:
//
//   World: FixedUpdate pass -> PhysicsSystem::OnFixedStep(0.02 s):
//     1. Sync: bodies created / rebuilt / removed for changed components
//        (their setters say when sizes, isTrigger, layer, isKinematic ...
//        change); kinematic bodies and colliders without a rigid body take their
//        transforms' poses; dynamic bodies moved by hand jump there. Only what
//        sits at or below a transform on the World's TransformChanges list is
//        placed again: scenery and bodies at rest cost no placement or shape work
//     2. wheels push their car; one simulation step
//     3. dynamic bodies write their poses to their transforms
//     4. contacts are delivered, sorted by the colliders' ids
//
// Pairing: a trigger meets colliders when one of the two belongs to a
// Rigidbody (kinematic ones count); two solid colliders meet when one belongs
// to a dynamic Rigidbody (kinematic bodies pass through scenery and each
// other). Either way their layers must not ignore each other, and they must not
// ride on the same Rigidbody. Triggers report enter, then stay on every
// later tick, then exit; solid pairs report OnCollisionEnter once per touch.
// Hooks go to the enabled components of the collider's object and, when the
// collider rides on a Rigidbody of a parent, of that object too.
//
// A collider that leaves (disabled, its object deactivated or destroyed) ends
// its trigger pairs at once: both sides' active components get OnTriggerExit
// while it still exists. Outside a frame (World teardown) the exits are dropped.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Collider.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/System.h"

namespace engine {

class Rigidbody;
class WheelCollider;
class GameObject;
class Transform;
class Component;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The nearest hit of a ray. The pointers stay valid until the end of the frame.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;

    Transform* transform() const;
    GameObject* gameObject() const;
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // away from the other collider, towards this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0;  // negative while pressing into each other
};

// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other's rigid body, if any
    Vector3 relativeVelocity;        // this side's velocity minus the other's, just before the touch
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

namespace Physics {
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int AllLayers = -1;
inline constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// The nearest collider of the mask along the ray, within maxDistance.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
// Every collider of the mask touching or inside the sphere, in creation order.
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers,
                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
Vector3 gravity();
void SetGravity(Vector3 g);
// What every query does first: brings the physics world up to date with moved transforms. For a
// caller that answers a query itself, so the simulation goes on as if the query had been made.
void SyncTransforms();
// What UseGlobal means for queries; true unless changed.
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
}  // namespace Physics

class PhysicsSystem;

namespace detail {
// Values by ascending id in one contiguous run. Ids only grow, so new entries
// mostly land at the end; iteration is in id order, that is creation order. The ids
// are also kept on their own, so a lookup searches a few cache lines, not the values.
template <class T>
class IdMap {
public:
    T* find(uint64_t id) {
        size_t at = Lower(id);
        return at < keys_.size() && keys_[at] == id ? &items_[at].second : nullptr;
    }
    const T* find(uint64_t id) const { return const_cast<IdMap*>(this)->find(id); }
    T& insert(uint64_t id, T value) {
        size_t at = Lower(id);
        if (at < keys_.size() && keys_[at] == id) return items_[at].second = std::move(value);
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), id);
        return items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(at), id, std::move(value))->second;
    }
    bool erase(uint64_t id) {
        size_t at = Lower(id);
        if (at == keys_.size() || keys_[at] != id) return false;
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    template <class F>
    void erase_if(F&& pred) {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (pred(items_[i].second)) continue;
            if (kept != i) {
                keys_[kept] = keys_[i];
                items_[kept] = std::move(items_[i]);
            }
            ++kept;
        }
        keys_.resize(kept);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
    }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

private:
    size_t Lower(uint64_t id) const {
        return static_cast<size_t>(std::lower_bound(keys_.begin(), keys_.end(), id) - keys_.begin());
    }
    std::vector<uint64_t> keys_;
    std::vector<std::pair<uint64_t, T>> items_;
};

// A transform's world placement as the physics last read it, and what changed since.
struct Placement {
    // Moved: a new pose; Rescaled: a new world scale too; Rebuilt: the chain of parents or their
    // components changed (or it was never read).
    enum class Change : uint8_t { None, Moved, Rescaled, Rebuilt };
    static constexpr int kMaxDepth = 4;  // deeper chains count as rebuilt at every read

    Vector3 position, scale;  // world, as the transform reports them
    Quaternion rotation;
    bool known = false;             // read at least once since it was forgotten
    bool deep = false;              // a chain longer than kMaxDepth
    bool stale = false;             // the chain changed since the last read
    uint32_t rebuilds = 0;          // times the chain was found changed
    Change last = Change::Rebuilt;  // what the latest Update found

    // Brings the placement up to date with t (always the same transform), whose world pose is p, q
    // and scale s, and says what changed.
    Change Update(const Transform& t, Vector3 p, Quaternion q, Vector3 s);
    // Takes what another record's placement of the same transform has just read.
    void Follow(const Placement& other) {
        position = other.position;
        rotation = other.rotation;
        scale = other.scale;
        last = other.last;
    }
    void Forget() { known = false; }
};

// A simulation body: of a rigid body and its parts, or of one collider of its own.
struct BodyRec {
    uint64_t key = 0;  // the id of the rigid body or of the lone collider
    PhysicsWorld::BodyId id = 0;
    BodyDesc desc;     // as last given to the simulation (pose not kept up to date)
    Vector3 position;  // pose last pushed to or read from the simulation
    Quaternion rotation;
    Vector3 target;  // the transform's pose as last read
    Quaternion targetRotation;
    Rigidbody* rigidbody = nullptr;  // the body's rigid body, or the one a trigger rides on
    Collider* single = nullptr;      // set for bodies made of one collider of their own
    ColliderRec* singleRec = nullptr;
    RigidRec* rigidRec = nullptr;  // set for bodies of rigid bodies
    // Settings of a rigid body as last applied.
    struct Applied {
        float drag = -1, angularDrag = -1;
        bool useGravity = true;
        int constraints = -1;
    } applied;
    bool staticScenery = false;
};

struct ColliderRec {
    PhysicsSystem* system = nullptr;
    Collider* collider = nullptr;
    uint64_t id = 0;
    ColliderRec* next = nullptr;  // the next of its object's colliders
    Placement where;
    Rigidbody* attached = nullptr;  // as found when the chain last changed
    Rigidbody* nearest = nullptr;   // the nearest Rigidbody up the chain then, registered or not
    uint64_t attachedId = 0;        // its id, to look it up safely once it may be gone
    uint32_t attachedAt = 0;        // where.rebuilds when it was found
    // Its body of its own, if it has one, and what that body was last made from, so a tick
    // passes over unchanged scenery without looking the body up.
    BodyRec* body = nullptr;
    bool lone = false;
    uint64_t madeRider = 0;
    bool madeTrigger = false, madeStatic = false;
    // What it is made of may have changed since it was last described (a setting, its chain, its
    // world scale); a move alone needs a new pose, not a new shape.
    bool reshape = true;
    uint32_t seen = 0;      // the take of the change list that last found it
    uint32_t placedAt = 0;  // the tick that last brought `where` up to date
    bool due = false;       // the next tick looks at it
};

struct RigidRec {
    PhysicsSystem* system = nullptr;
    Rigidbody* rigidbody = nullptr;
    uint64_t id = 0;
    RigidRec* next = nullptr;  // the next of its object's rigid bodies
    Placement where;
    BodyRec* body = nullptr;
    std::vector<ColliderRec*> parts;  // scratch of a tick: its colliders, by id
    bool reshape = true;              // as for colliders: settings, parts or chain changed
    bool ownParts = false;            // every part sits on its own object (as last described)
    uint32_t seen = 0;
    bool due = false;
};
}  // namespace detail

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    ~PhysicsSystem() override;

    // The current World's system, created on first use.
    static PhysicsSystem& Get();
    // The current World's system if it exists.
    static PhysicsSystem* Find();

    // --- World hooks ---
    void OnFixedStep(float dt) override;

    // --- registration (components call these from OnEnable / OnDisable) ---
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& r);
    void Remove(Rigidbody& r);
    void Add(WheelCollider& w);
    void Remove(WheelCollider& w);

    // Brings the simulation up to date with the components (queries do this first).
    void Sync();
    // What queries do first: new and changed components are synced at once,
    // moved ones once per frame (the physics tick syncs everything). Nothing to do costs a
    // flag and a frame count compared.
    void SyncForQuery() {
        if (!dirty_ && frame_ && *frame_ == lastPushFrame_) return;
        SyncQueries();
    }
    // Brings in components that came, went or changed registration, if any did.
    void SyncIfDirty() {
        if (dirty_) SyncChanges();
    }
    // Applies one rigid body's changed settings now, so a setter that follows sees them.
    void Refresh(Rigidbody& r);
    // The collider's attachedRigidbody as its record last found it, while the chain of parents and
    // their components are still as they were then; false when that cannot be told.
    static bool KnownCarrier(const detail::ColliderRec& rec, Rigidbody*& carrier);
    // A setting of a registered component changed: its body is built again at the next tick.
    static void SettingsChanged(detail::ColliderRec& rec);
    static void SettingsChanged(detail::RigidRec& rec);

    // --- queries (see Physics::) ---
    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction q, uint64_t ignoreOwner = 0);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask,
                                         QueryTriggerInteraction q);
    bool queriesHitTriggers = true;

    // Changes whenever a collider of static scenery (isStatic objects without a
    // rigid body) appears, leaves or changes; navigation rebakes on it.
    uint64_t staticVersion() const { return staticVersion_; }
    // The live colliders of static scenery, in creation order.
    std::vector<Collider*> StaticColliders();

    PhysicsWorld& world() { return world_; }
    Collider* FindCollider(uint64_t id) const;
    PhysicsWorld::BodyId BodyOf(const Rigidbody& r) const;

    // Work done by the syncs since the system was made, for tests and benchmarks.
    struct SyncStats {
        uint64_t placed = 0;     // placements of colliders and rigid bodies brought up to date
        uint64_t described = 0;  // bodies whose shapes were built again to compare or make them
    };
    const SyncStats& syncStats() const { return stats_; }

private:
    using ColliderRec = detail::ColliderRec;
    using RigidRec = detail::RigidRec;
    using BodyRec = detail::BodyRec;
    using Placement = detail::Placement;

    // The body a rigid body makes with its parts, at its placement as last updated (the caller's job).
    bool Describe(RigidRec& r, std::span<ColliderRec* const> parts, BodyDesc& out);
    bool Describe(ColliderRec& c, Rigidbody* rider, BodyDesc& out);
    // Brings a placement up to date; a new scale or chain means a new shape too.
    Placement::Change Place(Placement& where, const Transform& t);
    Placement::Change Place(ColliderRec& rec);
    Placement::Change Place(RigidRec& rec);
    // The registered rigid body the collider rides on, walking up from its object; `nearest` is
    // the first Rigidbody found on the way, registered or not.
    Rigidbody* AttachedRigidbody(const Collider& c, Rigidbody** nearest = nullptr) const;
    // The same, remembered until the collider's chain of parents changes.
    Rigidbody* AttachedRigidbody(ColliderRec& rec);
    static RigidRec* RecordOf(const Rigidbody& r) { return r.physics_.get(); }
    // A rigid body came or went: colliders below it look for theirs again.
    void ForgetChainsThrough(const Transform& t);
    // What a query or a call on a rigid body needs after registrations changed: the bodies of
    // the colliders and rigid bodies that came, went or changed hands, and nothing else.
    void SyncChanges();
    // The once-a-frame part of SyncForQuery.
    void SyncQueries();
    // Takes the World's list of changed transforms: every collider and rigid body at or below one
    // is listed for PlacePoses when a new pose is all it may need, else it becomes due at the tick.
    void TakeTransformChanges();
    void FindBelow(const Transform& t, bool reshaped);
    // What a record below a changed transform needs: its body's new pose read from its own
    // placement (Alone), nothing of its own (Carried: a part that moves with its rigid body), or
    // the tick's full look (Due).
    enum class Posing : uint8_t { Due, Alone, Carried };
    static Posing PosingOf(const ColliderRec& rec);
    static Posing PosingOf(const RigidRec& rec);
    // The listed records read their placements and their bodies take the new poses.
    void PlacePoses();
    static bool OwnParts(const RigidRec& r, std::span<ColliderRec* const> parts);
    void MakeDue(ColliderRec& rec);
    void MakeDue(RigidRec& rec);
    // Makes the record of a component that registers: held by the component, chained on its
    // object's transform at `head`, kept by id in `all`.
    template <class Rec, class C>
    Rec& Enlist(C& c, Rec*& head, detail::IdMap<std::unique_ptr<Rec>>& all);
    // Undoes Enlist; `gone` is freed.
    template <class Rec, class C>
    void Delist(C& c, Rec& gone, Rec*& head, detail::IdMap<std::unique_ptr<Rec>>& all);
    // Takes a record that leaves out of the lists of the tick to come.
    void Unlist(ColliderRec& rec);
    void Unlist(RigidRec& rec);
    void MovePose(BodyRec& rec, bool refreshBounds);
    // The body in `slot` (its owner's) made or brought up to date with desc.
    BodyRec& SyncBody(BodyRec*& slot, uint64_t key, const BodyDesc& desc, Rigidbody* rigidbody,
                      ColliderRec* single, bool staticScenery);
    // A rigid body's body made or brought up to date from its parts.
    void SyncRigid(RigidRec& r, std::span<ColliderRec* const> parts);
    // A collider's body of its own, for one that has it, made or brought up to date.
    void SyncLone(ColliderRec& rec, Rigidbody* rider);
    // Drops a collider's body of its own (it joined a rigid body or has no shape now).
    void DropLone(ColliderRec& rec);
    void ApplyRigidSettings(Rigidbody& r, BodyRec& rec);
    void SyncAll();
    void PullPoses();
    void SimulateWheels(float dt);
    void Deliver();
    void DeliverTrigger(ContactPhase phase, Collider& a, Collider& b);
    void DeliverCollision(const ContactEvent& e, Collider& a, Collider& b);
    void EndPairsOf(Collider& c);

    PhysicsWorld world_;
    // Records by id, for the walks in creation order; each component holds its own record.
    detail::IdMap<std::unique_ptr<ColliderRec>> colliders_;
    detail::IdMap<std::unique_ptr<RigidRec>> rigidbodies_;
    detail::IdMap<WheelCollider*> wheels_;
    detail::IdMap<std::unique_ptr<BodyRec>> bodies_;  // by the id of the rigid body or lone collider
    uint64_t staticVersion_ = 1;
    bool dirty_ = true;  // registrations changed since the last sync
    // Ids of the colliders and rigid bodies SyncChanges must look at.
    std::vector<uint64_t> freshColliders_, freshRigidbodies_;
    std::vector<ContactEvent> delivering_;
    const int* frame_ = nullptr;  // the World's frame count
    int lastPushFrame_ = -1;
    // Scratch of Sync, kept to spare allocations.
    std::vector<std::pair<uint64_t, ColliderRec*>> parts_;
    std::vector<std::pair<ColliderRec*, Rigidbody*>> lone_;
    std::vector<ColliderRec*> mine_;
    std::vector<BodyRec*> moved_;   // bodies whose transforms moved, found by a sync
    std::vector<BodyRec*> riders_;  // scratch of PullPoses: triggers riding on dynamic bodies
    BodyDesc scratch_;
    // What the next tick looks at, and what only needs a new pose.
    std::vector<ColliderRec*> dueColliders_, posingColliders_;
    std::vector<RigidRec*> dueRigidbodies_, posingRigidbodies_;
    std::vector<Transform*> changed_;
    uint32_t take_ = 0;
    uint32_t tick_ = 0;  // syncs of a physics tick so far
    SyncStats stats_;
};

}  // namespace engine
