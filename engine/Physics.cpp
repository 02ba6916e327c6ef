#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/WheelCollider.h"
#include "engine/World.h"

namespace engine {

namespace {

constexpr float kPoseEpsilon = 1e-4f;
constexpr float kShapeEpsilon = 1e-5f;

bool Near(Vector3 a, Vector3 b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
bool Near(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) >= 1.0f - 1e-7f;
}

bool SameShape(const PhysicsShape& a, const PhysicsShape& b) {
    return a.type == b.type && a.key == b.key && a.layer == b.layer && a.direction == b.direction &&
           Near(a.halfExtents, b.halfExtents, kShapeEpsilon) &&
           std::fabs(a.radius - b.radius) <= kShapeEpsilon &&
           std::fabs(a.height - b.height) <= kShapeEpsilon && Near(a.center, b.center, kShapeEpsilon) &&
           std::fabs(Quaternion::Dot(a.rotation, b.rotation)) >= 1.0f - 1e-9f;
}

// Everything but the pose.
bool SameBody(const BodyDesc& a, const BodyDesc& b) {
    if (a.kind != b.kind || a.isTrigger != b.isTrigger || a.owner != b.owner || a.layer != b.layer ||
        a.shapes.size() != b.shapes.size())
        return false;
    if (a.kind == BodyKind::Dynamic && a.mass != b.mass) return false;
    for (size_t i = 0; i < a.shapes.size(); ++i)
        if (!SameShape(a.shapes[i], b.shapes[i])) return false;
    return true;
}

// Hooks are called on the enabled components of the collider's object and of the object of the
// rigid body it rides on, those whose class has the hook. Their ids are taken first, since a hook
// may add components; a handful fit in place.
class Receivers {
public:
    Receivers(const Collider& c, Component::ContactHooks hook) : hook_(hook) {
        Rigidbody* rb = c.attachedRigidbody();
        const GameObject* rider = rb && &rb->gameObject() != &c.gameObject() ? &rb->gameObject() : nullptr;
        Take(c.gameObject());
        if (rider) Take(*rider);
    }
    std::span<const ObjectId> ids() const {
        return more_.empty() ? std::span<const ObjectId>(few_.data(), count_)
                             : std::span<const ObjectId>(more_);
    }

private:
    void Take(const GameObject& o) {
        for (const auto& comp : o.components()) {
            if (!comp->Hears(hook_)) continue;
            if (more_.empty() && count_ < few_.size()) {
                few_[count_++] = comp->id();
                continue;
            }
            if (more_.empty()) more_.assign(few_.begin(), few_.begin() + static_cast<std::ptrdiff_t>(count_));
            more_.push_back(comp->id());
        }
    }
    static constexpr std::size_t kFew = 16;
    Component::ContactHooks hook_;
    std::array<ObjectId, kFew> few_;
    std::size_t count_ = 0;
    std::vector<ObjectId> more_;
};

template <class F>
void Dispatch(const Collider& c, Component::ContactHooks hears, const char* hook, F&& call) {
    const Receivers receivers(c, hears);
    for (ObjectId id : receivers.ids()) {
        Component* comp = detail::FindComponentById(id);
        if (!comp || !comp->isActiveAndEnabled()) continue;
        GuardedHook(*comp, hook, [&] { call(*comp); });
    }
}

uint32_t Mask(int layerMask) {
    return static_cast<uint32_t>(layerMask);
}

// Puts a list of records, each marked by `listed`, in the order of `all` (ascending ids): when most
// records are listed a walk of all of them beats sorting the list.
template <class Rec, class Less>
void InIdOrder(std::vector<Rec*>& list, const detail::IdMap<std::unique_ptr<Rec>>& all, bool Rec::*listed,
               Less less) {
    constexpr std::size_t kWalkShare = 8;  // a walk pays once one record in this many is listed
    if (list.size() * kWalkShare < all.size()) {
        std::sort(list.begin(), list.end(), less);
        return;
    }
    list.clear();
    for (const auto& [id, rec] : all)
        if ((*rec).*listed) list.push_back(rec.get());
}

template <class Rec>
void InIdOrder(std::vector<Rec*>& list, const detail::IdMap<std::unique_ptr<Rec>>& all, bool Rec::*listed) {
    InIdOrder(list, all, listed, [](const Rec* a, const Rec* b) { return a->id < b->id; });
}

}  // namespace

// --- hit helpers --------------------------------------------------------------------------------

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? &collider->transform() : nullptr;
}

// --- Physics:: ----------------------------------------------------------------------------------

namespace Physics {

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction q) {
    auto found = PhysicsSystem::Get().Raycast(origin, direction, maxDistance, layerMask, q);
    if (!found) return false;
    hit = *found;
    return true;
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return PhysicsSystem::Get().Raycast(origin, direction, maxDistance, layerMask, q).has_value();
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
    return PhysicsSystem::Get().OverlapSphere(center, radius, layerMask, q);
}

bool CheckSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
    return !OverlapSphere(center, radius, layerMask, q).empty();
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsSystem::Get().world().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return PhysicsSystem::Get().world().GetIgnoreLayerCollision(layer1, layer2);
}

Vector3 gravity() {
    return PhysicsSystem::Get().world().Gravity();
}
void SetGravity(Vector3 g) {
    PhysicsSystem::Get().world().SetGravity(g);
}
void SyncTransforms() {
    PhysicsSystem::Get().SyncForQuery();
}
bool queriesHitTriggers() {
    return PhysicsSystem::Get().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool hit) {
    PhysicsSystem::Get().queriesHitTriggers = hit;
}

}  // namespace Physics

// --- the system ---------------------------------------------------------------------------------

namespace {
const int kNoFrames = 0;
}  // namespace

PhysicsSystem::PhysicsSystem() : frame_(&kNoFrames) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Get() {
    World* w = World::current();
    assert(w && "physics needs a World");
    if (PhysicsSystem* found = w->GetSystem<PhysicsSystem>()) return *found;
    PhysicsSystem& made = w->AddSystem<PhysicsSystem>();
    made.frame_ = &w->clock().frameCount;
    return made;
}

PhysicsSystem* PhysicsSystem::Find() {
    World* w = World::current();
    return w ? w->GetSystem<PhysicsSystem>() : nullptr;
}

template <class Rec, class C>
Rec& PhysicsSystem::Enlist(C& c, Rec*& head, detail::IdMap<std::unique_ptr<Rec>>& all) {
    c.transform().CountPhysics(+1);
    auto made = std::make_unique<Rec>();
    Rec& rec = *made;
    rec.system = this;
    rec.id = c.id();
    rec.next = head;
    head = &rec;
    c.physics_.set(&rec);
    all.insert(c.id(), std::move(made));
    return rec;
}

template <class Rec, class C>
void PhysicsSystem::Delist(C& c, Rec& gone, Rec*& head, detail::IdMap<std::unique_ptr<Rec>>& all) {
    Unlist(gone);
    for (Rec** at = &head; *at; at = &(*at)->next)
        if (*at == &gone) {
            *at = gone.next;
            break;
        }
    c.transform().CountPhysics(-1);
    c.physics_.set(nullptr);
    all.erase(c.id());
}

void PhysicsSystem::Add(Collider& c) {
    if (ColliderRec* known = c.physics_.get(); !known || known->system != this)
        Enlist(c, c.transform().colliders_, colliders_).collider = &c;
    freshColliders_.push_back(c.id());
    dirty_ = true;
}

void PhysicsSystem::Remove(Collider& c) {
    ColliderRec* gone = c.physics_.get();
    if (!gone || gone->system != this) return;
    if (gone->attachedId) freshRigidbodies_.push_back(gone->attachedId);  // it may have been a part
    if (BodyRec* body = gone->body) {
        if (body->staticScenery) ++staticVersion_;
        world_.DestroyBody(body->id);
        bodies_.erase(c.id());
    }
    Delist(c, *gone, c.transform().colliders_, colliders_);
    dirty_ = true;
    EndPairsOf(c);
}

void PhysicsSystem::Add(Rigidbody& r) {
    if (RigidRec* known = r.physics_.get(); !known || known->system != this)
        Enlist(r, r.transform().rigidbodies_, rigidbodies_).rigidbody = &r;
    freshRigidbodies_.push_back(r.id());
    ForgetChainsThrough(r.transform());
    dirty_ = true;
}

void PhysicsSystem::Remove(Rigidbody& r) {
    RigidRec* gone = r.physics_.get();
    if (!gone || gone->system != this) return;
    Delist(r, *gone, r.transform().rigidbodies_, rigidbodies_);
    ForgetChainsThrough(r.transform());
    dirty_ = true;
    // Its own body and the triggers riding on it; the colliders come back as scenery at the next sync.
    bodies_.erase_if([&](const std::unique_ptr<BodyRec>& rec) {
        if (rec->rigidbody != &r) return false;
        if (ColliderRec* rider = rec->singleRec) {
            rider->lone = false;
            rider->body = nullptr;
        }
        world_.DestroyBody(rec->id);
        return true;
    });
}

void PhysicsSystem::Add(WheelCollider& w) {
    wheels_.insert(w.id(), &w);
}
void PhysicsSystem::Remove(WheelCollider& w) {
    wheels_.erase(w.id());
}

Collider* PhysicsSystem::FindCollider(uint64_t id) const {
    const std::unique_ptr<ColliderRec>* rec = colliders_.find(id);
    return rec ? (*rec)->collider : nullptr;
}

PhysicsWorld::BodyId PhysicsSystem::BodyOf(const Rigidbody& r) const {
    const RigidRec* rec = RecordOf(r);
    return rec && rec->system == this && rec->body ? rec->body->id : 0;
}

std::vector<Collider*> PhysicsSystem::StaticColliders() {
    SyncForQuery();
    std::vector<Collider*> out;
    for (const auto& [key, rec] : bodies_)
        if (rec->staticScenery && rec->single) out.push_back(rec->single);
    return out;
}

// --- placements ---------------------------------------------------------------------------------

namespace detail {

Placement::Change Placement::Update(const Transform& t, Vector3 p, Quaternion q, Vector3 s) {
    Change change = !known || stale || deep ? Change::Rebuilt : Change::None;
    if (change == Change::None) {
        if (s != scale)
            change = Change::Rescaled;
        else if (p != position || q != rotation)
            change = Change::Moved;
    }
    last = change;
    if (change == Change::None) return change;
    if (change == Change::Rebuilt) {
        ++rebuilds;
        known = true;
        stale = false;
        int depth = 0;
        for (const Transform* at = &t; at && depth <= kMaxDepth; at = at->parent()) ++depth;
        deep = depth > kMaxDepth;
    }
    position = p;
    rotation = q;
    scale = s;
    return change;
}

}  // namespace detail

// The transform keeps its world placement between changes, composed the one way it always is, so
// reading it is exact and cheap (one walk up for all three); the change list says when the chain
// itself changed.
PhysicsSystem::Placement::Change PhysicsSystem::Place(Placement& where, const Transform& t) {
    ++stats_.placed;
    if (!t.parent_) return where.Update(t, t.localPosition_, t.localRotation_, t.localScale_);
    const Transform::WorldCache& world = t.Fresh();
    return where.Update(t, world.position, world.rotation, world.scale);
}

PhysicsSystem::Placement::Change PhysicsSystem::Place(ColliderRec& rec) {
    const Placement::Change change = Place(rec.where, rec.collider->transform());
    if (change == Placement::Change::Rescaled || change == Placement::Change::Rebuilt) rec.reshape = true;
    return change;
}

PhysicsSystem::Placement::Change PhysicsSystem::Place(RigidRec& rec) {
    const Placement::Change change = Place(rec.where, rec.rigidbody->transform());
    if (change == Placement::Change::Rescaled || change == Placement::Change::Rebuilt) rec.reshape = true;
    return change;
}

void PhysicsSystem::ForgetChainsThrough(const Transform& t) {
    for (auto& [id, rec] : colliders_) {
        // A chain too deep to remember, or one not read yet, may go through it.
        if (rec->where.known && !rec->where.deep && !rec->collider->transform().IsChildOf(t)) continue;
        rec->where.Forget();
        freshColliders_.push_back(id);
    }
}

Rigidbody* PhysicsSystem::AttachedRigidbody(const Collider& c, Rigidbody** nearest) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) {
                if (nearest) *nearest = rb;
                const RigidRec* rec = RecordOf(*rb);
                return rec && rec->system == this ? rb : nullptr;
            }
    if (nearest) *nearest = nullptr;
    return nullptr;
}

bool PhysicsSystem::KnownCarrier(const ColliderRec& rec, Rigidbody*& carrier) {
    const Placement& where = rec.where;
    if (!where.known || where.stale || where.deep || rec.attachedAt != where.rebuilds) return false;
    // A parent or component that changed since the last sync has not reached the record yet.
    for (const Transform* t = &rec.collider->transform(); t; t = t->parent_)
        if (t->reshaped_) return false;
    carrier = rec.nearest;
    return true;
}

Rigidbody* PhysicsSystem::AttachedRigidbody(ColliderRec& rec) {
    // Which rigid body carries a collider changes only with its chain of parents, their
    // components, or a rigid body on that chain coming or going (which forgets the chain).
    Place(rec);
    if (rec.where.deep || rec.attachedAt != rec.where.rebuilds) {
        rec.attached = AttachedRigidbody(*rec.collider, &rec.nearest);
        rec.attachedId = rec.attached ? rec.attached->id() : 0;
        rec.attachedAt = rec.where.rebuilds;
    }
    return rec.attached;
}

bool PhysicsSystem::Describe(ColliderRec& rec, Rigidbody* rider, BodyDesc& out) {
    ++stats_.described;
    const Collider& c = *rec.collider;
    PhysicsShape shape;
    if (!c.BuildShape(shape, rec.where.scale)) return false;
    shape.key = c.id();
    shape.layer = c.gameObject().layer() & 31;
    out.kind = rider ? BodyKind::Kinematic : BodyKind::Static;
    out.isTrigger = c.isTrigger();
    out.owner = rider ? rider->id() : 0;
    out.layer = shape.layer;
    out.mass = 0;
    out.position = rec.where.position;
    out.rotation = rec.where.rotation;
    out.shapes.assign(1, shape);
    return true;
}

bool PhysicsSystem::Describe(RigidRec& rec, std::span<ColliderRec* const> parts, BodyDesc& out) {
    ++stats_.described;
    const Rigidbody& r = *rec.rigidbody;
    out.kind = r.isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    out.isTrigger = false;
    out.owner = r.id();
    out.layer = r.gameObject().layer() & 31;
    out.mass = r.mass();
    out.position = rec.where.position;
    out.rotation = rec.where.rotation;
    out.shapes.clear();
    Quaternion inverse = Quaternion::Inverse(out.rotation);
    for (ColliderRec* part : parts) {
        const Collider& c = *part->collider;
        PhysicsShape shape;
        if (!c.BuildShape(shape, part->where.scale)) continue;
        shape.key = c.id();
        shape.layer = c.gameObject().layer() & 31;
        if (&c.gameObject() != &r.gameObject()) {
            // A child's shape sits where the child is, in the body's frame.
            Quaternion rel = inverse * part->where.rotation;
            shape.center = inverse * (part->where.position - out.position) + rel * shape.center;
            shape.rotation = rel * shape.rotation;
        }
        out.shapes.push_back(shape);
    }
    return true;
}

PhysicsSystem::BodyRec& PhysicsSystem::SyncBody(BodyRec*& slot, uint64_t key, const BodyDesc& desc,
                                                Rigidbody* rigidbody, ColliderRec* single,
                                                bool staticScenery) {
    BodyRec* rec = slot;
    if (!rec) {
        auto fresh = std::make_unique<BodyRec>();
        fresh->key = key;
        fresh->id = world_.CreateBody(desc);
        fresh->desc = desc;
        fresh->position = desc.position;
        fresh->rotation = desc.rotation;
        fresh->staticScenery = staticScenery;
        if (staticScenery) ++staticVersion_;
        rec = slot = fresh.get();
        bodies_.insert(key, std::move(fresh));
        if (rigidbody && !single) {
            // What was asked of the rigid body before it had a body.
            Rigidbody& r = *rigidbody;
            if (r.hasPendingVelocity_) world_.SetLinearVelocity(rec->id, r.pendingVelocity_);
            if (r.hasPendingAngular_) world_.SetAngularVelocity(rec->id, r.pendingAngularVelocity_);
            r.hasPendingVelocity_ = r.hasPendingAngular_ = false;
        }
    } else if (!SameBody(rec->desc, desc) || rec->staticScenery != staticScenery) {
        if (rec->staticScenery || staticScenery) ++staticVersion_;
        world_.Rebuild(rec->id, desc);
        rec->desc = desc;
        rec->staticScenery = staticScenery;
        rec->applied = {};  // a rebuilt body takes every setting afresh
    }
    rec->rigidbody = rigidbody;
    rec->single = single ? single->collider : nullptr;
    rec->singleRec = single;
    rec->rigidRec = single || !rigidbody ? nullptr : RecordOf(*rigidbody);
    // The pose the transform has now; PushPoses moves the body there.
    rec->target = desc.position;
    rec->targetRotation = desc.rotation;
    if (rigidbody && !single) ApplyRigidSettings(*rigidbody, *rec);
    return *rec;
}

void PhysicsSystem::SyncRigid(RigidRec& r, std::span<ColliderRec* const> parts) {
    // Shapes of parts on the rigid body's own object do not depend on its pose: a body that only
    // moved needs a new pose, not a new shape. Parts on children are described afresh.
    r.ownParts = OwnParts(r, parts);
    bool poseOnly = !r.reshape && r.body && r.ownParts;
    BodyRec* body = r.body;
    if (poseOnly) {
        body->target = r.where.position;
        body->targetRotation = r.where.rotation;
    } else {
        Describe(r, parts, scratch_);
        body = &SyncBody(r.body, r.id, scratch_, r.rigidbody, nullptr, false);
        r.reshape = false;
    }
    if (!Near(body->target, body->position, kPoseEpsilon) || !Near(body->targetRotation, body->rotation))
        moved_.push_back(body);
}

bool PhysicsSystem::OwnParts(const RigidRec& r, std::span<ColliderRec* const> parts) {
    return std::ranges::all_of(parts, [&](const ColliderRec* part) {
        return &part->collider->transform() == &r.rigidbody->transform();
    });
}

void PhysicsSystem::SyncLone(ColliderRec& rec, Rigidbody* rider) {
    Collider& c = *rec.collider;
    bool scenery = !rider && c.gameObject().isStatic() && !c.isTrigger();
    uint64_t riderId = rider ? rider->id() : 0;
    if (rec.lone && !rec.reshape && rec.madeRider == riderId && rec.madeTrigger == c.isTrigger() &&
        rec.madeStatic == scenery) {
        // The body is as it was: at most its pose is new.
        if (rec.where.last == Placement::Change::None) return;
        BodyRec& body = *rec.body;
        body.target = rec.where.position;
        body.targetRotation = rec.where.rotation;
        if (!Near(body.target, body.position, kPoseEpsilon) || !Near(body.targetRotation, body.rotation))
            moved_.push_back(&body);
        return;
    }
    if (!Describe(rec, rider, scratch_)) {
        DropLone(rec);
        return;
    }
    BodyRec& body = SyncBody(rec.body, c.id(), scratch_, rider, &rec, scenery);
    rec.lone = true;
    rec.reshape = false;
    rec.madeRider = riderId;
    rec.madeTrigger = c.isTrigger();
    rec.madeStatic = scenery;
    if (!Near(body.target, body.position, kPoseEpsilon) || !Near(body.targetRotation, body.rotation))
        moved_.push_back(&body);
}

void PhysicsSystem::DropLone(ColliderRec& rec) {
    rec.lone = false;
    BodyRec* body = rec.body;
    if (!body) return;
    if (body->staticScenery) ++staticVersion_;
    world_.DestroyBody(body->id);
    rec.body = nullptr;
    bodies_.erase(rec.id);
}

void PhysicsSystem::ApplyRigidSettings(Rigidbody& r, BodyRec& rec) {
    BodyRec::Applied& s = rec.applied;
    if (s.drag != r.drag() || s.angularDrag != r.angularDrag()) {
        s.drag = r.drag();
        s.angularDrag = r.angularDrag();
        world_.SetDrag(rec.id, r.drag(), r.angularDrag());
    }
    if (s.useGravity != r.useGravity()) {
        s.useGravity = r.useGravity();
        world_.SetGravityEnabled(rec.id, r.useGravity());
    }
    if (s.constraints != r.constraints()) {
        s.constraints = r.constraints();
        int c = r.constraints();
        auto free = [c](int bit) { return (c & bit) ? 0.0f : 1.0f; };
        world_.SetFreeze(
            rec.id,
            {free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
             free(RigidbodyConstraints::FreezePositionZ)},
            {free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
             free(RigidbodyConstraints::FreezeRotationZ)});
    }
}

void PhysicsSystem::Refresh(Rigidbody& r) {
    if (dirty_) SyncChanges();
    RigidRec* record = RecordOf(r);
    if (!record || record->system != this || !record->body) return;
    BodyRec* rec = record->body;
    BodyKind kind = r.isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (rec->desc.kind != kind || (kind == BodyKind::Dynamic && rec->desc.mass != r.mass())) {
        rec->desc.kind = kind;
        rec->desc.mass = r.mass();
        world_.Rebuild(rec->id, rec->desc);
        rec->applied = {};
    }
    ApplyRigidSettings(r, *rec);
}

void PhysicsSystem::Sync() {
    SyncAll();
}

void PhysicsSystem::SettingsChanged(ColliderRec& rec) {
    rec.reshape = true;
    rec.system->MakeDue(rec);
}

void PhysicsSystem::SettingsChanged(RigidRec& rec) {
    rec.reshape = true;
    rec.system->MakeDue(rec);
}

void detail::SettingsChanged(ColliderRec& rec) {
    PhysicsSystem::SettingsChanged(rec);
}

void detail::SettingsChanged(RigidRec& rec) {
    PhysicsSystem::SettingsChanged(rec);
}

void PhysicsSystem::MakeDue(ColliderRec& rec) {
    if (rec.due) return;
    rec.due = true;
    dueColliders_.push_back(&rec);
}

void PhysicsSystem::MakeDue(RigidRec& rec) {
    if (rec.due) return;
    rec.due = true;
    dueRigidbodies_.push_back(&rec);
}

void PhysicsSystem::Unlist(ColliderRec& rec) {
    if (rec.due) dueColliders_.erase(std::find(dueColliders_.begin(), dueColliders_.end(), &rec));
    if (auto it = std::find(posingColliders_.begin(), posingColliders_.end(), &rec);
        it != posingColliders_.end())
        posingColliders_.erase(it);
}

void PhysicsSystem::Unlist(RigidRec& rec) {
    if (rec.due) dueRigidbodies_.erase(std::find(dueRigidbodies_.begin(), dueRigidbodies_.end(), &rec));
    if (auto it = std::find(posingRigidbodies_.begin(), posingRigidbodies_.end(), &rec);
        it != posingRigidbodies_.end())
        posingRigidbodies_.erase(it);
}

void PhysicsSystem::TakeTransformChanges() {
    World* w = World::current();
    if (!w || w->transformChanges().size() == 0) return;
    w->transformChanges().TakeInto(changed_);
    ++take_;
    for (const Transform* t : changed_) FindBelow(*t, false);
    for (Transform* t : changed_) t->reshaped_ = false;
    changed_.clear();
}

namespace {

// Whether a record's placement can be brought up to date on its own: it was read before, its chain
// is as it was then, and nothing it is made of changed since.
template <class Rec>
bool Settled(const Rec& rec) {
    return !rec.due && !rec.reshape && rec.where.known && !rec.where.stale && !rec.where.deep;
}

}  // namespace

PhysicsSystem::Posing PhysicsSystem::PosingOf(const ColliderRec& rec) {
    if (!Settled(rec) || rec.attachedAt != rec.where.rebuilds) return Posing::Due;
    if (rec.lone) return rec.body ? Posing::Alone : Posing::Due;
    // A solid part on its rigid body's own object has the body's placement, which the rigid body's
    // record reads for both.
    const RigidRec* carrier = rec.attached ? RecordOf(*rec.attached) : nullptr;
    const bool carried = carrier && !rec.collider->isTrigger() &&
                         &rec.attached->transform() == &rec.collider->transform() &&
                         PosingOf(*carrier) == Posing::Alone;
    return carried ? Posing::Carried : Posing::Due;
}

PhysicsSystem::Posing PhysicsSystem::PosingOf(const RigidRec& rec) {
    return Settled(rec) && rec.body && rec.ownParts ? Posing::Alone : Posing::Due;
}

void PhysicsSystem::FindBelow(const Transform& t, bool reshaped) {
    // A moved or re-parented transform moves everything below it, so the walk goes all the way
    // down, through the branches that hold something of the physics. What only moved takes its
    // new pose in PlacePoses; the rest waits for the tick as due.
    if (t.physicsBelow_ <= 0) return;
    reshaped = reshaped || t.reshaped_;
    const auto take = [&](auto* head, auto& list) {
        for (auto* rec = head; rec; rec = rec->next) {
            if (reshaped) {
                rec->where.stale = true;
                rec->reshape = true;
            }
            const Posing posing = PosingOf(*rec);
            if (posing == Posing::Due) {
                MakeDue(*rec);
            } else if (posing == Posing::Alone && rec->seen != take_) {
                rec->seen = take_;
                list.push_back(rec);
            }
        }
    };
    take(t.colliders_, posingColliders_);
    take(t.rigidbodies_, posingRigidbodies_);
    for (const Transform* child : t.children()) FindBelow(*child, reshaped);
}

void PhysicsSystem::PlacePoses() {
    // A placement that turns out rescaled (Place marks it for a new shape) goes to the tick's due
    // work instead. The pose is pushed even when the transform reads as before: a dynamic body may
    // have been carried elsewhere by the simulation since.
    const auto reposition = [this](auto& rec) {
        Place(rec);
        if (rec.reshape) {
            MakeDue(rec);
            return;
        }
        BodyRec& body = *rec.body;
        body.target = rec.where.position;
        body.targetRotation = rec.where.rotation;
        MovePose(body, false);
    };
    for (ColliderRec* rec : posingColliders_)
        if (!rec->due) reposition(*rec);
    posingColliders_.clear();
    for (RigidRec* rec : posingRigidbodies_) {
        if (rec->due) continue;
        reposition(*rec);
        // Its parts sit on its object (ownParts): the same placement is theirs.
        for (ColliderRec* part = rec->rigidbody->transform().colliders_; part; part = part->next) {
            if (part->attached != rec->rigidbody || part->collider->isTrigger()) continue;
            if (rec->reshape)
                MakeDue(*part);
            else
                part->where.Follow(rec->where);
        }
    }
    posingRigidbodies_.clear();
}

void PhysicsSystem::SyncAll() {
    dirty_ = false;
    ++tick_;
    TakeTransformChanges();
    PlacePoses();
    for (uint64_t id : freshColliders_)
        if (auto* rec = colliders_.find(id)) SettingsChanged(**rec);
    for (uint64_t id : freshRigidbodies_)
        if (auto* rec = rigidbodies_.find(id)) SettingsChanged(**rec);
    freshColliders_.clear();
    freshRigidbodies_.clear();
    moved_.clear();

    // Due colliders find their rigid bodies again; a part that changed, came or left makes its
    // rigid body due. The rest are bodies of their own.
    InIdOrder(dueColliders_, colliders_, &ColliderRec::due);
    lone_.clear();
    for (ColliderRec* due : dueColliders_) {
        ColliderRec& rec = *due;
        rec.due = false;
        uint64_t before = rec.attachedId;
        Rigidbody* rb = AttachedRigidbody(rec);
        rec.placedAt = tick_;
        if (before && before != rec.attachedId)
            if (auto* old = rigidbodies_.find(before)) SettingsChanged(**old);
        RigidRec* carrier = rb ? RecordOf(*rb) : nullptr;
        // A part (or a trigger riding along) that is made of something new changes its carrier's body.
        if (carrier && rec.reshape) carrier->reshape = true;
        if (carrier && !rec.collider->isTrigger()) {
            rec.reshape = false;
            MakeDue(*carrier);
        } else {
            lone_.emplace_back(&rec, rb);
        }
    }
    dueColliders_.clear();

    // The parts of every rigid body, by body then collider id: what the due ones are made of.
    parts_.clear();
    if (!dueRigidbodies_.empty())
        for (auto& [id, rec] : colliders_)
            if (rec->attached && !rec->collider->isTrigger()) parts_.emplace_back(rec->attachedId, rec.get());
    auto byBody = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (!std::is_sorted(parts_.begin(), parts_.end(), byBody))
        std::stable_sort(parts_.begin(), parts_.end(), byBody);
    InIdOrder(dueRigidbodies_, rigidbodies_, &RigidRec::due);
    for (RigidRec* due : dueRigidbodies_) {
        RigidRec& r = *due;
        r.due = false;
        mine_.clear();
        auto part = std::lower_bound(parts_.begin(), parts_.end(),
                                     std::pair<uint64_t, ColliderRec*>{r.id, nullptr}, byBody);
        for (; part != parts_.end() && part->first == r.id; ++part) mine_.push_back(part->second);
        // A collider on the rigid body's own object that has just brought the same placement up to
        // date this tick gives it; one left alone may be behind a pose the simulation wrote.
        bool shared = false;
        for (ColliderRec* own : mine_)
            if (&own->collider->transform() == &r.rigidbody->transform() && own->where.known &&
                !own->where.deep && own->placedAt == tick_) {
                r.where = own->where;
                shared = true;
                break;
            }
        if (!shared) Place(r);
        SyncRigid(r, mine_);
    }
    dueRigidbodies_.clear();
    for (auto [rec, rb] : lone_) SyncLone(*rec, rb);
    for (auto [id, rec] : parts_)
        if (rec->lone) DropLone(*rec);
    lastPushFrame_ = *frame_;
    for (BodyRec* body : moved_) MovePose(*body, false);
    moved_.clear();
}

void PhysicsSystem::SyncChanges() {
    dirty_ = false;
    // Colliders first: each one that came or changed hands tells which rigid bodies gain or lose it.
    for (size_t i = 0; i < freshColliders_.size(); ++i) {
        auto* found = colliders_.find(freshColliders_[i]);
        if (!found) continue;
        ColliderRec& rec = **found;
        uint64_t before = rec.attachedId;
        Rigidbody* rb = AttachedRigidbody(rec);
        if (before && before != rec.attachedId) freshRigidbodies_.push_back(before);
        Collider& c = *rec.collider;
        if (rb && !c.isTrigger()) {
            freshRigidbodies_.push_back(rb->id());
            DropLone(rec);  // if it was a body of its own until now
            continue;
        }
        rec.lone = false;  // described afresh: it came, or changed hands
        SyncLone(rec, rb);
        if (rec.body) MovePose(*rec.body, false);
    }
    freshColliders_.clear();
    std::sort(freshRigidbodies_.begin(), freshRigidbodies_.end());
    freshRigidbodies_.erase(std::unique(freshRigidbodies_.begin(), freshRigidbodies_.end()),
                            freshRigidbodies_.end());
    for (uint64_t id : freshRigidbodies_) {
        auto* found = rigidbodies_.find(id);
        if (!found) continue;
        RigidRec& r = **found;
        mine_.clear();
        for (auto& [cid, rec] : colliders_)
            if (rec->attachedId == id && !rec->collider->isTrigger()) mine_.push_back(rec.get());
        Place(r);
        Describe(r, mine_, scratch_);
        BodyRec& body = SyncBody(r.body, id, scratch_, r.rigidbody, nullptr, false);
        r.reshape = false;
        r.ownParts = OwnParts(r, mine_);
        MovePose(body, false);
    }
    freshRigidbodies_.clear();
    moved_.clear();  // moved already, one by one
}

void PhysicsSystem::SyncQueries() {
    if (dirty_) SyncChanges();
    if (*frame_ == lastPushFrame_) return;
    lastPushFrame_ = *frame_;
    // Bodies whose transforms moved since the last sync take their new poses; anything else that
    // changed waits for the tick, which has them all as due. A pose leaves the simulation as it
    // would be had the tick given it (the bounds wait for the step either way).
    TakeTransformChanges();
    PlacePoses();
}

void PhysicsSystem::MovePose(BodyRec& rec, bool refreshBounds) {
    if (Near(rec.target, rec.position, kPoseEpsilon) && Near(rec.targetRotation, rec.rotation)) return;
    rec.position = rec.target;
    rec.rotation = rec.targetRotation;
    // Dynamic bodies moved by hand and lone colliders jump; kinematic bodies travel.
    bool travels = rec.desc.kind == BodyKind::Kinematic && !rec.single;
    world_.SetPose(rec.id, rec.position, rec.rotation, !travels, refreshBounds);
    if (rec.staticScenery) ++staticVersion_;
}

void PhysicsSystem::PullPoses() {
    riders_.clear();
    for (auto& [key, body] : bodies_) {
        BodyRec& rec = *body;
        if (rec.single) {
            if (rec.rigidbody && !rec.rigidbody->isKinematic()) riders_.push_back(&rec);
            continue;
        }
        if (rec.desc.kind != BodyKind::Dynamic || world_.IsSleeping(rec.id)) continue;
        world_.GetPose(rec.id, rec.position, rec.rotation);
        rec.target = rec.position;
        rec.targetRotation = rec.rotation;
        // The body is where the simulation put it: its own transform stays off the list of changes.
        rec.rigidbody->transform().PlaceBySimulation(rec.position, rec.rotation);
    }
    // Triggers riding on dynamic bodies follow at once, not a tick late (once their carriers are
    // where the simulation put them).
    for (BodyRec* rider : riders_) {
        BodyRec& rec = *rider;
        const Transform& t = rec.single->transform();
        rec.position = t.position();
        rec.rotation = t.rotation();
        world_.SetPose(rec.id, rec.position, rec.rotation, true);
    }
}

void PhysicsSystem::SimulateWheels(float dt) {
    if (wheels_.empty()) return;
    std::vector<std::pair<const Rigidbody*, int>> perBody;
    std::vector<WheelCollider*> wheels;
    for (const auto& [id, w] : wheels_) {
        wheels.push_back(w);
        const Rigidbody* rb = w->attachedRigidbody();
        auto it = std::find_if(perBody.begin(), perBody.end(), [rb](const auto& e) { return e.first == rb; });
        if (it == perBody.end())
            perBody.emplace_back(rb, 1);
        else
            ++it->second;
    }
    for (WheelCollider* w : wheels) {
        const Rigidbody* rb = w->attachedRigidbody();
        auto it = std::find_if(perBody.begin(), perBody.end(), [rb](const auto& e) { return e.first == rb; });
        w->Simulate(*this, dt, it->second);
    }
}

void PhysicsSystem::OnFixedStep(float dt) {
    SyncAll();
    SimulateWheels(dt);
    world_.Step(dt);
    PullPoses();
    Deliver();
}

void PhysicsSystem::Deliver() {
    // A copy: hooks may change the world the events came from. Only the tick delivers, never again
    // from inside a hook, so the copy can keep its room from tick to tick.
    auto events = world_.Events();
    delivering_.assign(events.begin(), events.end());
    for (const ContactEvent& e : delivering_) {
        // Each side is looked up afresh: an earlier hook may have disabled it.
        Collider* a = FindCollider(e.a);
        Collider* b = FindCollider(e.b);
        if (!a || !b) continue;
        if (e.trigger)
            DeliverTrigger(e.phase, *a, *b);
        else
            DeliverCollision(e, *a, *b);
    }
}

void PhysicsSystem::DeliverTrigger(ContactPhase phase, Collider& a, Collider& b) {
    auto send = [phase](Collider& to, Collider& other) {
        switch (phase) {
            case ContactPhase::Enter:
                Dispatch(to, Component::kHearsTriggerEnter, "OnTriggerEnter",
                         [&](Component& c) { c.OnTriggerEnter(other); });
                break;
            case ContactPhase::Stay:
                Dispatch(to, Component::kHearsTriggerStay, "OnTriggerStay",
                         [&](Component& c) { c.OnTriggerStay(other); });
                break;
            case ContactPhase::Exit:
                Dispatch(to, Component::kHearsTriggerExit, "OnTriggerExit",
                         [&](Component& c) { c.OnTriggerExit(other); });
                break;
        }
    };
    uint64_t ida = a.id(), idb = b.id();
    send(a, b);
    // The first side's hooks may have ended the pair (its exit is then already out).
    if (phase != ContactPhase::Exit && (!FindCollider(ida) || !FindCollider(idb))) return;
    send(b, a);
}

void PhysicsSystem::DeliverCollision(const ContactEvent& e, Collider& a, Collider& b) {
    auto make = [&](Collider& self, Collider& other, bool selfIsA) {
        Collision c;
        c.collider = &other;
        c.rigidbody = AttachedRigidbody(other);
        c.relativeVelocity = selfIsA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
        ContactPoint p;
        p.point = e.point;
        p.normal = selfIsA ? e.normal : -e.normal;
        p.thisCollider = &self;
        p.otherCollider = &other;
        p.separation = e.separation;
        c.contacts.push_back(p);
        return c;
    };
    uint64_t ida = a.id(), idb = b.id();
    Collision forA = make(a, b, true);
    Dispatch(a, Component::kHearsCollision, "OnCollisionEnter",
             [&](Component& c) { c.OnCollisionEnter(forA); });
    if (!FindCollider(ida) || !FindCollider(idb)) return;
    Collision forB = make(b, a, false);
    Dispatch(b, Component::kHearsCollision, "OnCollisionEnter",
             [&](Component& c) { c.OnCollisionEnter(forB); });
}

void PhysicsSystem::EndPairsOf(Collider& c) {
    auto ended = world_.ForgetPairsOf(c.id());
    World* w = World::current();
    if (ended.empty() || !w || !w->inFrame()) return;
    for (auto [ka, kb] : ended) {
        uint64_t otherId = ka == c.id() ? kb : ka;
        Collider* other = FindCollider(otherId);
        if (!other) continue;
        Collider& first = ka == c.id() ? c : *other;
        Collider& second = ka == c.id() ? *other : c;
        DeliverTrigger(ContactPhase::Exit, first, second);
    }
}

// --- queries ------------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q,
                                                 uint64_t ignoreOwner) {
    SyncForQuery();
    bool triggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    auto hit = world_.Raycast(origin, direction, maxDistance, Mask(layerMask), triggers, ignoreOwner);
    if (!hit) return std::nullopt;
    Collider* c = FindCollider(hit->key);
    if (!c) return std::nullopt;
    RaycastHit out;
    out.collider = c;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                    QueryTriggerInteraction q) {
    SyncForQuery();
    bool triggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    std::vector<Collider*> out;
    for (uint64_t key : world_.OverlapSphere(center, radius, Mask(layerMask), triggers))
        if (Collider* c = FindCollider(key)) out.push_back(c);
    return out;
}

}  // namespace engine
