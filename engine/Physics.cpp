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

// Hooks are called on the enabled components of the collider's object and of
// the object of the rigid body it rides on; ids first, since a hook may add components.
void Receivers(const Collider& c, std::vector<ObjectId>& out) {
    out.clear();
    Rigidbody* rb = c.attachedRigidbody();
    const GameObject* rider = rb && &rb->gameObject() != &c.gameObject() ? &rb->gameObject() : nullptr;
    out.reserve(c.gameObject().components().size() + (rider ? rider->components().size() : 0));
    for (const auto& comp : c.gameObject().components()) out.push_back(comp->id());
    if (rider)
        for (const auto& comp : rider->components()) out.push_back(comp->id());
}

template <class F>
void Dispatch(const Collider& c, const char* hook, F&& call) {
    std::vector<ObjectId> ids;
    Receivers(c, ids);
    for (ObjectId id : ids) {
        Component* comp = detail::FindComponentById(id);
        if (!comp || !comp->isActiveAndEnabled()) continue;
        GuardedHook(*comp, hook, [&] { call(*comp); });
    }
}

uint32_t Mask(int layerMask) {
    return static_cast<uint32_t>(layerMask);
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
bool queriesHitTriggers() {
    return PhysicsSystem::Get().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool hit) {
    PhysicsSystem::Get().queriesHitTriggers = hit;
}

}  // namespace Physics

// --- the system ---------------------------------------------------------------------------------

PhysicsSystem& PhysicsSystem::Get() {
    World* w = World::current();
    assert(w && "physics needs a World");
    return w->GetOrAddSystem<PhysicsSystem>();
}

PhysicsSystem* PhysicsSystem::Find() {
    World* w = World::current();
    return w ? w->GetSystem<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::Add(Collider& c) {
    if (!colliders_.find(c.id())) c.transform().CountPhysics(+1);
    colliders_.insert(c.id(), ColliderRec{.collider = &c});
    freshColliders_.push_back(c.id());
    dirty_ = true;
}

void PhysicsSystem::Remove(Collider& c) {
    ColliderRec* gone = colliders_.find(c.id());
    if (!gone) return;
    if (gone->attachedId) freshRigidbodies_.push_back(gone->attachedId);  // it may have been a part
    colliders_.erase(c.id());
    c.transform().CountPhysics(-1);
    dirty_ = true;
    if (BodyRec* rec = bodies_.find(c.id())) {
        if (rec->staticScenery) ++staticVersion_;
        world_.DestroyBody(rec->id);
        bodies_.erase(c.id());
    }
    EndPairsOf(c);
}

void PhysicsSystem::Add(Rigidbody& r) {
    if (!rigidbodies_.find(r.id())) r.transform().CountPhysics(+1);
    rigidbodies_.insert(r.id(), RigidRec{.rigidbody = &r});
    freshRigidbodies_.push_back(r.id());
    ForgetChainsThrough(r.transform());
    dirty_ = true;
}

void PhysicsSystem::Remove(Rigidbody& r) {
    if (!rigidbodies_.erase(r.id())) return;
    r.transform().CountPhysics(-1);
    ForgetChainsThrough(r.transform());
    dirty_ = true;
    // Its own body and the triggers riding on it; the colliders come back as scenery at the next sync.
    bodies_.erase_if([&](BodyRec& rec) {
        if (rec.rigidbody != &r) return false;
        if (rec.single)
            if (ColliderRec* rider = colliders_.find(rec.single->id())) rider->lone = false;
        world_.DestroyBody(rec.id);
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
    const ColliderRec* rec = colliders_.find(id);
    return rec ? rec->collider : nullptr;
}

PhysicsWorld::BodyId PhysicsSystem::BodyOf(const Rigidbody& r) const {
    const BodyRec* rec = bodies_.find(r.id());
    return rec ? rec->id : 0;
}

std::vector<Collider*> PhysicsSystem::StaticColliders() {
    SyncForQuery();
    std::vector<Collider*> out;
    for (const auto& [key, rec] : bodies_)
        if (rec.staticScenery && rec.single) out.push_back(rec.single);
    return out;
}

// --- placements ---------------------------------------------------------------------------------

PhysicsSystem::Placement::Change PhysicsSystem::Placement::Update(const Transform& t) {
    Change change = count == 0 ? Change::Rebuilt : Change::None;
    const Transform* at = &t;
    // A chain that got shorter (a parent let go) ends in nullptr before the links do.
    for (uint8_t i = 0; i < count && change != Change::Rebuilt; ++i, at = at ? at->parent() : nullptr) {
        const Link& l = links[i];
        if (!at || at != l.transform || at->gameObject().components().size() != l.components)
            change = Change::Rebuilt;
        else if (at->localPosition() != l.position || at->localRotation() != l.rotation ||
                 at->localScale() != l.scale)
            change = Change::Moved;
    }
    if (change != Change::Rebuilt && at) change = Change::Rebuilt;  // it gained a parent
    last = change;
    if (change == Change::None) return change;
    if (change == Change::Rebuilt) ++rebuilds;
    count = 0;
    for (at = &t; at; at = at->parent()) {
        if (count == kMaxLinks) {
            count = 0;
            break;
        }
        links[count++] = {at, at->localPosition(), at->localScale(), at->localRotation(),
                          at->gameObject().components().size()};
    }
    if (count == 0) {  // too deep to keep: the transform composes it
        position = t.position();
        rotation = t.rotation();
        scale = t.lossyScale();
        return change;
    }
    // The world pose from the links just read, in the transform's own order of operations, so
    // the result is the one position(), rotation() and lossyScale() give, without their walks.
    const Link& root = links[count - 1];
    position = links[0].position;
    for (uint8_t i = 1; i < count; ++i)
        position = links[i].position + links[i].rotation * Vector3::Scale(links[i].scale, position);
    rotation = root.rotation;
    scale = root.scale;
    for (int i = count - 2; i >= 0; --i) {
        rotation = (rotation * links[i].rotation).normalized();
        scale = Vector3::Scale(scale, links[i].scale);
    }
    return change;
}

bool PhysicsSystem::Placement::Through(const Transform& t) const {
    for (uint8_t i = 0; i < count; ++i)
        if (links[i].transform == &t) return true;
    return false;
}

void PhysicsSystem::ForgetChainsThrough(const Transform& t) {
    for (auto& [id, rec] : colliders_) {
        if (rec.where.count != 0 && !rec.where.Through(t)) continue;
        rec.where.Forget();
        freshColliders_.push_back(id);
    }
}

Rigidbody* PhysicsSystem::AttachedRigidbody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                return rigidbodies_.find(rb->id()) ? rb : nullptr;
    return nullptr;
}

Rigidbody* PhysicsSystem::AttachedRigidbody(ColliderRec& rec) {
    // Which rigid body carries a collider changes only with its chain of parents, their
    // components, or a rigid body on that chain coming or going (which forgets the chain).
    rec.where.Update(rec.collider->transform(), stats_);
    if (rec.where.count == 0 || rec.attachedAt != rec.where.rebuilds) {
        rec.attached = AttachedRigidbody(*rec.collider);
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

PhysicsSystem::BodyRec& PhysicsSystem::SyncBody(uint64_t key, const BodyDesc& desc, Rigidbody* rigidbody,
                                                Collider* single, bool staticScenery) {
    BodyRec* rec = bodies_.find(key);
    if (!rec) {
        BodyRec fresh;
        fresh.id = world_.CreateBody(desc);
        fresh.desc = desc;
        fresh.position = desc.position;
        fresh.rotation = desc.rotation;
        fresh.staticScenery = staticScenery;
        if (staticScenery) ++staticVersion_;
        rec = &bodies_.insert(key, std::move(fresh));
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
    rec->single = single;
    // The pose the transform has now; PushPoses moves the body there.
    rec->target = desc.position;
    rec->targetRotation = desc.rotation;
    if (rigidbody && !single) ApplyRigidSettings(*rigidbody, *rec);
    return *rec;
}

void PhysicsSystem::SyncLone(ColliderRec& rec, Rigidbody* rider) {
    Collider& c = *rec.collider;
    bool scenery = !rider && c.gameObject().isStatic() && !c.isTrigger();
    uint64_t riderId = rider ? rider->id() : 0;
    if (rec.lone && rec.where.last == Placement::Change::None && rec.madeRider == riderId &&
        rec.madeTrigger == c.isTrigger() && rec.madeStatic == scenery) {
        ++stats_.described;
        PhysicsShape shape;
        if (c.BuildShape(shape, rec.where.scale)) {
            shape.key = c.id();
            shape.layer = c.gameObject().layer() & 31;
            if (SameShape(shape, rec.made)) return;  // the body is as it was, and where it was
        }
    }
    if (!Describe(rec, rider, scratch_)) {
        DropLone(rec);
        return;
    }
    BodyRec& body = SyncBody(c.id(), scratch_, rider, &c, scenery);
    rec.lone = true;
    rec.made = scratch_.shapes[0];
    rec.madeRider = riderId;
    rec.madeTrigger = c.isTrigger();
    rec.madeStatic = scenery;
    if (!Near(body.target, body.position, kPoseEpsilon) || !Near(body.targetRotation, body.rotation))
        moved_.push_back(c.id());
}

void PhysicsSystem::DropLone(ColliderRec& rec) {
    rec.lone = false;
    uint64_t key = rec.collider->id();
    BodyRec* body = bodies_.find(key);
    if (!body) return;
    if (body->staticScenery) ++staticVersion_;
    world_.DestroyBody(body->id);
    bodies_.erase(key);
}

void PhysicsSystem::ApplyRigidSettings(Rigidbody& r, BodyRec& rec) {
    RigidState& s = rec.applied;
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
    BodyRec* rec = bodies_.find(r.id());
    if (!rec) return;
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
    SyncAll(true);
}

void PhysicsSystem::SettingsChanged(Collider& c) {
    if (ColliderRec* rec = colliders_.find(c.id())) MakeDue(c.id(), *rec);
}

void PhysicsSystem::SettingsChanged(Rigidbody& r) {
    if (RigidRec* rec = rigidbodies_.find(r.id())) MakeDue(r.id(), *rec);
}

void PhysicsSystem::MakeDue(uint64_t id, ColliderRec& rec) {
    if (rec.due) return;
    rec.due = true;
    dueColliders_.push_back(id);
}

void PhysicsSystem::MakeDue(uint64_t id, RigidRec& rec) {
    if (rec.due) return;
    rec.due = true;
    dueRigidbodies_.push_back(id);
}

void PhysicsSystem::TakeTransformChanges() {
    justColliders_.clear();
    justRigidbodies_.clear();
    World* w = World::current();
    if (!w || w->transformChanges().size() == 0) return;
    w->transformChanges().TakeInto(changed_);
    ++take_;
    for (const Transform* t : changed_) FindBelow(*t);
    changed_.clear();
}

void PhysicsSystem::FindBelow(const Transform& t) {
    // A moved or re-parented transform moves everything below it, so the walk goes all the way
    // down, through the branches that hold something of the physics.
    if (t.physicsBelow_ <= 0) return;
    int left = t.physicsHere_;
    for (auto comp = t.gameObject().components().begin();
         left > 0 && comp != t.gameObject().components().end(); ++comp) {
        uint64_t id = (*comp)->id();
        if (ColliderRec* c = colliders_.find(id)) {
            --left;
            MakeDue(id, *c);
            if (c->seen != take_) {
                c->seen = take_;
                justColliders_.push_back(id);
            }
        } else if (RigidRec* r = rigidbodies_.find(id)) {
            --left;
            MakeDue(id, *r);
            if (r->seen != take_) {
                r->seen = take_;
                justRigidbodies_.push_back(id);
            }
        }
    }
    for (const Transform* child : t.children()) FindBelow(*child);
}

void PhysicsSystem::SyncAll(bool refreshBounds) {
    dirty_ = false;
    ++tick_;
    TakeTransformChanges();
    for (uint64_t id : freshColliders_)
        if (ColliderRec* rec = colliders_.find(id)) MakeDue(id, *rec);
    for (uint64_t id : freshRigidbodies_)
        if (RigidRec* rec = rigidbodies_.find(id)) MakeDue(id, *rec);
    freshColliders_.clear();
    freshRigidbodies_.clear();
    moved_.clear();

    // Due colliders find their rigid bodies again; a part that changed, came or left makes its
    // rigid body due. The rest are bodies of their own.
    std::sort(dueColliders_.begin(), dueColliders_.end());
    lone_.clear();
    for (uint64_t id : dueColliders_) {
        ColliderRec* found = colliders_.find(id);
        if (!found) continue;  // removed since it became due
        ColliderRec& rec = *found;
        rec.due = false;
        uint64_t before = rec.attachedId;
        Rigidbody* rb = AttachedRigidbody(rec);
        rec.placedAt = tick_;
        if (before && before != rec.attachedId)
            if (RigidRec* old = rigidbodies_.find(before)) MakeDue(before, *old);
        if (rb && !rec.collider->isTrigger()) {
            if (RigidRec* carrier = rigidbodies_.find(rb->id())) MakeDue(rb->id(), *carrier);
        } else {
            lone_.emplace_back(&rec, rb);
        }
    }
    dueColliders_.clear();

    // The parts of every rigid body, by body then collider id: what the due ones are made of.
    parts_.clear();
    if (!dueRigidbodies_.empty())
        for (auto& [id, rec] : colliders_)
            if (rec.attached && !rec.collider->isTrigger()) parts_.emplace_back(rec.attachedId, &rec);
    auto byBody = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (!std::is_sorted(parts_.begin(), parts_.end(), byBody))
        std::stable_sort(parts_.begin(), parts_.end(), byBody);
    std::sort(dueRigidbodies_.begin(), dueRigidbodies_.end());
    for (uint64_t id : dueRigidbodies_) {
        RigidRec* found = rigidbodies_.find(id);
        if (!found) continue;
        RigidRec& r = *found;
        r.due = false;
        mine_.clear();
        auto part = std::lower_bound(parts_.begin(), parts_.end(),
                                     std::pair<uint64_t, ColliderRec*>{id, nullptr}, byBody);
        for (; part != parts_.end() && part->first == id; ++part) mine_.push_back(part->second);
        // A collider on the rigid body's own object that has just brought the same placement up to
        // date this tick gives it; one left alone may be behind a pose the simulation wrote.
        bool shared = false;
        for (ColliderRec* own : mine_)
            if (&own->collider->transform() == &r.rigidbody->transform() && own->where.count != 0 &&
                own->placedAt == tick_) {
                r.where = own->where;
                shared = true;
                break;
            }
        if (!shared) r.where.Update(r.rigidbody->transform(), stats_);
        Describe(r, mine_, scratch_);
        BodyRec& body = SyncBody(id, scratch_, r.rigidbody, nullptr, false);
        if (!Near(body.target, body.position, kPoseEpsilon) || !Near(body.targetRotation, body.rotation))
            moved_.push_back(id);
    }
    dueRigidbodies_.clear();
    for (auto [rec, rb] : lone_) SyncLone(*rec, rb);
    for (auto [id, rec] : parts_)
        if (rec->lone) DropLone(*rec);
    lastPushFrame_ = Time::frameCount();
    for (uint64_t key : moved_)
        if (BodyRec* body = bodies_.find(key)) MovePose(*body, refreshBounds);
}

void PhysicsSystem::SyncChanges() {
    dirty_ = false;
    // Colliders first: each one that came or changed hands tells which rigid bodies gain or lose it.
    for (size_t i = 0; i < freshColliders_.size(); ++i) {
        ColliderRec* rec = colliders_.find(freshColliders_[i]);
        if (!rec) continue;
        uint64_t before = rec->attachedId;
        Rigidbody* rb = AttachedRigidbody(*rec);
        if (before && before != rec->attachedId) freshRigidbodies_.push_back(before);
        Collider& c = *rec->collider;
        if (rb && !c.isTrigger()) {
            freshRigidbodies_.push_back(rb->id());
            DropLone(*rec);  // if it was a body of its own until now
            continue;
        }
        rec->lone = false;  // described afresh: it came, or changed hands
        SyncLone(*rec, rb);
        if (BodyRec* body = bodies_.find(c.id())) MovePose(*body, true);
    }
    freshColliders_.clear();
    std::sort(freshRigidbodies_.begin(), freshRigidbodies_.end());
    freshRigidbodies_.erase(std::unique(freshRigidbodies_.begin(), freshRigidbodies_.end()),
                            freshRigidbodies_.end());
    for (uint64_t id : freshRigidbodies_) {
        RigidRec* r = rigidbodies_.find(id);
        if (!r) continue;
        mine_.clear();
        for (auto& [cid, rec] : colliders_)
            if (rec.attachedId == id && !rec.collider->isTrigger()) mine_.push_back(&rec);
        r->where.Update(r->rigidbody->transform(), stats_);
        Describe(*r, mine_, scratch_);
        SyncBody(id, scratch_, r->rigidbody, nullptr, false);
        if (BodyRec* body = bodies_.find(id)) MovePose(*body, true);
    }
    freshRigidbodies_.clear();
    moved_.clear();  // moved already, one by one
}

void PhysicsSystem::SyncForQuery() {
    if (dirty_) SyncChanges();
    if (Time::frameCount() == lastPushFrame_) return;
    lastPushFrame_ = Time::frameCount();
    TakeTransformChanges();
    // Bodies whose transforms moved since the last sync take their new poses, in body order;
    // anything else that changed waits for the tick, which has them all as due.
    moved_.clear();
    for (uint64_t id : justColliders_)
        if (BodyRec* rec = bodies_.find(id); rec && rec->single) moved_.push_back(id);
    for (uint64_t id : justRigidbodies_)
        if (BodyRec* rec = bodies_.find(id); rec && !rec->single) moved_.push_back(id);
    std::sort(moved_.begin(), moved_.end());
    for (uint64_t key : moved_) {
        BodyRec& rec = *bodies_.find(key);
        Placement& where = rec.single ? colliders_.find(key)->where : rigidbodies_.find(key)->where;
        where.Update(rec.single ? rec.single->transform() : rec.rigidbody->transform(), stats_);
        rec.target = where.position;
        rec.targetRotation = where.rotation;
        MovePose(rec, true);
    }
    moved_.clear();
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
    for (auto& [key, rec] : bodies_) {
        if (rec.single || rec.desc.kind != BodyKind::Dynamic || world_.IsSleeping(rec.id)) continue;
        world_.GetPose(rec.id, rec.position, rec.rotation);
        rec.target = rec.position;
        rec.targetRotation = rec.rotation;
        // The body is where the simulation put it: its own transform stays off the list of changes.
        rec.rigidbody->transform().PlaceBySimulation(rec.position, rec.rotation);
    }
    // Triggers riding on dynamic bodies follow at once, not a tick late.
    for (auto& [key, rec] : bodies_) {
        if (!rec.single || !rec.rigidbody || rec.rigidbody->isKinematic()) continue;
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
    SyncAll(false);  // the step itself brings the bounds up to date
    SimulateWheels(dt);
    world_.Step(dt);
    PullPoses();
    Deliver();
}

void PhysicsSystem::Deliver() {
    auto events = world_.Events();
    delivering_.assign(events.begin(), events.end());
    std::vector<ContactEvent> batch;
    batch.swap(delivering_);
    for (const ContactEvent& e : batch) {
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
                Dispatch(to, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(other); });
                break;
            case ContactPhase::Stay:
                Dispatch(to, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(other); });
                break;
            case ContactPhase::Exit:
                Dispatch(to, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(other); });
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
    Dispatch(a, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(forA); });
    if (!FindCollider(ida) || !FindCollider(idb)) return;
    Collision forB = make(b, a, false);
    Dispatch(b, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(forB); });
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
