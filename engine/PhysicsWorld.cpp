#include "engine/PhysicsWorld.h"

#include "engine/PhysicsShapes.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <tuple>

namespace engine {

namespace {

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// Far beyond any world the game builds; keeps damaged content from feeding the broadphase infinities.
constexpr float kWorldLimit = 1e6f;
constexpr float kMinSize = 1e-3f;
constexpr float kMaxSize = 1e5f;

float Finite(float v, float limit) {
    return std::isfinite(v) ? Mathf::Clamp(v, -limit, limit) : 0.0f;
}

btTransform Pose(Vector3 p, Quaternion q) {
    Vector3 safe{Finite(p.x, kWorldLimit), Finite(p.y, kWorldLimit), Finite(p.z, kWorldLimit)};
    // The rotation matrix divides by the quaternion's length itself: only a degenerate one is replaced.
    float length2 = Quaternion::Dot(q, q);
    if (!(length2 > 1e-24f) || !std::isfinite(length2)) q = Quaternion::identity();
    return btTransform(ToBt(q), ToBt(safe));
}
float Size(float v) {
    return Mathf::Clamp(std::isfinite(v) ? std::fabs(v) : kMinSize, kMinSize, kMaxSize);
}

constexpr float kCcdStep = 0.5f;
// How far ahead of a moving body's bounds the broadphase's volume reaches, in halves of its size:
// a body that leaves its volume is placed in the tree again and looks for new pairs. Crowds and
// bullets move every step, mostly the same way.
constexpr float kPrediction = 2.0f;
// Solid pairs count as touching a little before they press into each other,
// as contact offsets do; triggers only once the shapes really overlap.
constexpr float kSolidTouchDistance = 0.01f;
// A solid pair already touching stays so while its contact lasts at all, so a
// resting contact that jitters about the line above never enters twice.
constexpr float kSolidKeepDistance = 0.05f;

// Bullet damping d shrinks velocity by (1 - d)^dt; drag shrinks it by
// 1 / (1 + drag * dt) per step of the fixed length.
float DampingFromDrag(float drag, float dt) {
    if (drag <= 0.0f) return 0.0f;
    float perStep = 1.0f / (1.0f + drag * dt);
    return Mathf::Clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// Bit for bit: only an exact identity lets the product with it be skipped.
bool IsIdentity(const btMatrix3x3& m) {
    const btMatrix3x3& one = btMatrix3x3::getIdentity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (std::bit_cast<uint32_t>(m[row][col]) != std::bit_cast<uint32_t>(one[row][col])) return false;
    return true;
}

// Bullet's stage lists of the broadphase: what setAabb does to a proxy besides the tree.
void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

std::unique_ptr<btCollisionShape> MakeShape(const PhysicsShape& s) {
    switch (s.type) {
        case PhysicsShape::Type::Sphere:
            return std::make_unique<btSphereShape>(Size(s.radius));
        case PhysicsShape::Type::Capsule: {
            float r = Size(s.radius);
            float cylinder = std::max(Size(s.height) - 2.0f * r, 0.0f);
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case PhysicsShape::Type::Box:
        default: {
            Vector3 h = s.halfExtents;
            return std::make_unique<btBoxShape>(btVector3(Size(h.x), Size(h.y), Size(h.z)));
        }
    }
}

struct PairKey {
    uint64_t a, b;
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
};

struct Touch {
    float depth;  // most negative distance seen
    Vector3 point, normal;
    Vector3 velocityA, velocityB;
    uint32_t seen = 0;  // the order the step found it in, which settles ties between points of a pair
};

// Touching pairs by key, one entry each.
using Touches = std::vector<std::pair<PairKey, Touch>>;

bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace

struct Body {
    PhysicsWorld::BodyId id = 0;
    BodyDesc desc;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;
    // With a single shape the Bullet object sits at the shape's pose: body pose * offset.
    btTransform offset = btTransform::getIdentity();
    bool offsetTurns = false;  // the offset rotates as well as shifts
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rigid = nullptr;  // kinematic and dynamic bodies

    bool gravity = true;
    float drag = 0.0f, angularDrag = 0.05f;
    btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    Vector3 velocityBefore;
    // How far apart its contacts last (Bullet's breaking threshold for its shape), and whether
    // every shape has a closed form for trigger overlaps.
    btScalar reach = 0;
    bool closedForm = false;
    bool posed = true;         // given a pose since the last step
    bool boundsFresh = false;  // and its bounds were refreshed at that pose
    // Posed since the broadphase last took its bounds; the step takes them, so when a pose is given
    // leaves no trace on the simulation. Queries cannot trust the broadphase for such a body until
    // they have seen that its leaf still holds it (queued until then); one that left it (escaped)
    // they test themselves.
    bool stale = false;
    bool queued = false;  // waiting for a query's look
    bool escaped = false;
    uint32_t layers = 0;  // of its shapes, for the queries that look
    // A kinematic body's spin over its last step, worked out only when something reads it: the
    // solver for a body in contact, or a caller. A crowd that touches nothing never needs it.
    btMatrix3x3 spinFrom, spinTo;
    btScalar spinDt = 0;
    bool spinDue = false;

    void ResolveSpin() {
        if (!spinDue || !rigid) return;
        spinDue = false;
        btVector3 axis;
        btScalar angle;
        btTransformUtil::calculateDiffAxisAngle(btTransform(spinFrom), btTransform(spinTo), axis, angle);
        btVector3 spin = axis * angle / spinDt;
        rigid->setAngularVelocity(spin);
        rigid->setInterpolationAngularVelocity(spin);
    }

    uint64_t KeyOf(int childIndex) const {
        if (desc.shapes.empty()) return 0;
        if (childIndex < 0 || childIndex >= static_cast<int>(desc.shapes.size())) childIndex = 0;
        return desc.shapes[static_cast<size_t>(childIndex)].key;
    }
    int LayerOf(int childIndex) const {
        if (desc.shapes.empty()) return desc.layer;
        if (childIndex < 0 || childIndex >= static_cast<int>(desc.shapes.size())) childIndex = 0;
        return desc.shapes[static_cast<size_t>(childIndex)].layer;
    }
    bool BelongsToRigidbody() const { return desc.kind != BodyKind::Static || desc.owner != 0; }
};

namespace {

Body* BodyOf(const btCollisionObject* o) {
    return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

// The broadphase pairing rule: trigger pairs need a rigid body (kinematic ones
// count) on one side, solid pairs a dynamic body; both need the layer matrix's
// consent and two different owners.
struct PairFilter : btOverlapFilterCallback {
    const uint32_t* matrix = nullptr;  // bit b of row a: layers a and b ignore each other
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Body* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // A rigid body with no solid collider is simulated as a speck, which must meet nothing.
        if (!a || !b || a->desc.shapes.empty() || b->desc.shapes.empty()) return false;
        if (a->desc.isTrigger || b->desc.isTrigger) {
            if (!a->BelongsToRigidbody() && !b->BelongsToRigidbody()) return false;
        } else if (a->desc.kind != BodyKind::Dynamic && b->desc.kind != BodyKind::Dynamic) {
            return false;
        }
        if (a->desc.owner != 0 && a->desc.owner == b->desc.owner) return false;
        int la = a->desc.layer & 31, lb = b->desc.layer & 31;
        return (matrix[la] & (1u << lb)) == 0;
    }
};

// The broadphase keeps a pair while the widened bounds of its bodies overlap, which is well before
// and after they can touch. The narrowphase runs only for pairs whose own bounds come within
// their contact reach; a pair further apart has no contact points, and any it kept are dropped as
// the narrowphase would drop them. Trigger pairs report only whether they overlap: spheres,
// capsules and boxes are settled in closed form, without contact manifolds, which nothing reads
// for them and which would only be carried and refreshed.
struct GameDispatcher : btCollisionDispatcher {
    const uint32_t* matrix = nullptr;  // the layer matrix, as PairFilter's
    Touches triggers;                  // the trigger overlaps of the step, in the order found
    btManifoldArray scratch;

    explicit GameDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Near);
    }

    // Bounds apart by more than `reach` on some axis: the shapes inside are too.
    static bool Apart(const btBroadphaseProxy& p, const btBroadphaseProxy& q, btScalar reach) {
        for (int i = 0; i < 3; ++i)
            if (p.m_aabbMin[i] - reach > q.m_aabbMax[i] || q.m_aabbMin[i] - reach > p.m_aabbMax[i])
                return true;
        return false;
    }

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<GameDispatcher&>(d);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const Body* b0 = BodyOf(o0);
        const Body* b1 = BodyOf(o1);
        if (!b0 || !b1) {
            defaultNearCallback(pair, d, info);
            return;
        }
        bool trigger = b0->desc.isTrigger || b1->desc.isTrigger;
        if (Apart(*pair.m_pProxy0, *pair.m_pProxy1, trigger ? 0 : std::min(b0->reach, b1->reach))) {
            if (pair.m_algorithm) self.DropPoints(*pair.m_algorithm);
            return;
        }
        if (trigger && b0->closedForm && b1->closedForm) {
            if (self.needsCollision(o0, o1)) self.Overlaps(*b0, *o0, *b1, *o1);
            return;
        }
        defaultNearCallback(pair, d, info);
    }

    void DropPoints(btCollisionAlgorithm& algorithm) {
        scratch.resize(0);
        algorithm.getAllContactManifolds(scratch);
        for (int i = 0; i < scratch.size(); ++i)
            if (scratch[i]->getNumContacts() > 0) scratch[i]->clearManifold();
    }

    // Every overlapping pair of shapes of two bodies, one at least a trigger, as CollectTouching
    // reports manifold points: keys in order, the normal from the second towards the first.
    void Overlaps(const Body& b0, const btCollisionObject& o0, const Body& b1, const btCollisionObject& o1) {
        const int n0 = b0.compound ? b0.compound->getNumChildShapes() : 1;
        const int n1 = b1.compound ? b1.compound->getNumChildShapes() : 1;
        for (int i = 0; i < n0; ++i) {
            uint64_t k0 = b0.KeyOf(i);
            int l0 = b0.LayerOf(i);
            const btCollisionShape* s0 = b0.compound ? b0.compound->getChildShape(i) : o0.getCollisionShape();
            btTransform child0;
            if (b0.compound) child0 = o0.getWorldTransform() * b0.compound->getChildTransform(i);
            const btTransform& p0 = b0.compound ? child0 : o0.getWorldTransform();
            for (int j = 0; j < n1; ++j) {
                uint64_t k1 = b1.KeyOf(j);
                int l1 = b1.LayerOf(j);
                if (matrix[l0 & 31] & (1u << (l1 & 31))) continue;
                if (k0 == 0 || k1 == 0 || k0 == k1) continue;
                const btCollisionShape* s1 =
                    b1.compound ? b1.compound->getChildShape(j) : o1.getCollisionShape();
                btTransform child1;
                if (b1.compound) child1 = o1.getWorldTransform() * b1.compound->getChildTransform(j);
                const btTransform& p1 = b1.compound ? child1 : o1.getWorldTransform();
                std::optional<shapes::Meeting> m = shapes::Meet(s0, p0, s1, p1);
                if (!m || m->distance > 0) continue;
                Vector3 normal = FromBt(m->normal);
                Vector3 v0 = b0.velocityBefore, v1 = b1.velocityBefore;
                PairKey key{k0, k1, true};
                if (k0 > k1) {
                    key = {k1, k0, true};
                    normal = -normal;
                    std::swap(v0, v1);
                }
                triggers.push_back({key, Touch{m->distance, FromBt(m->point), normal, v0, v1, 0}});
            }
        }
    }
};

// Scenery never moves by simulation, and a hand move refreshes its bounds at once (SetPose); a
// kinematic body moves only when it is posed. So the step refreshes the bounds of awake dynamic
// bodies and of kinematic bodies posed since the last step, and works out velocities only for
// the latter. Left alone, everything else settles into the broadphase's tree of resting proxies,
// which is only ever tested against movers: scenery, and a crowd that stands still.
struct GameDynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::vector<btCollisionObject*> movers_;      // scratch of solveConstraints
    std::vector<btPersistentManifold*> touches_;  // the same
    const std::vector<Body*>* bodies = nullptr;   // the kinematic and dynamic ones, in no order

    static bool Resting(const btCollisionObject* o) {
        const Body* b = BodyOf(o);
        return b && b->desc.kind == BodyKind::Kinematic && !b->posed;
    }
    // A kinematic body whose bounds were refreshed when it was posed has them still: the step
    // does not move it. Only the broadphase's bookkeeping of the refresh is repeated, so proxies
    // settle into the resting tree in the same order as when everything is refreshed here.
    static bool BoundsKept(const btCollisionObject* o) {
        const Body* b = BodyOf(o);
        return b && b->desc.kind == BodyKind::Kinematic && b->boundsFresh;
    }
    void Restage(btCollisionObject* o) {
        Restage(static_cast<btDbvtBroadphase&>(*m_broadphasePairCache),
                static_cast<btDbvtProxy*>(o->getBroadphaseHandle()));
    }
    static void Restage(btDbvtBroadphase& bp, btDbvtProxy* proxy) {
        ListRemove(proxy, bp.m_stageRoots[proxy->stage]);
        proxy->stage = bp.m_stageCurrent;
        ListAppend(proxy, bp.m_stageRoots[bp.m_stageCurrent]);
    }
    // The broadphase bounds of a body brought up to its pose, as Bullet's own refresh brings them.
    // The broadphase keeps a widened volume round each proxy and does nothing but bookkeeping
    // while the bounds stay inside it, which is most poses of a walking crowd: that case is done
    // here without the round trip.
    void Rebound(btCollisionObject* o) {
        auto& bp = static_cast<btDbvtBroadphase&>(*m_broadphasePairCache);
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        const Body* b = BodyOf(o);
        if (!b || b->desc.kind == BodyKind::Dynamic || !proxy ||
            proxy->stage == btDbvtBroadphase::STAGECOUNT) {
            updateSingleAabb(o);  // swept bounds, or a proxy that leaves the resting tree
            return;
        }
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
        if (proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
            ++bp.m_updates_call;
            Restage(bp, proxy);
            proxy->m_aabbMin = lo;
            proxy->m_aabbMax = hi;
            return;
        }
        bp.setAabb(proxy, lo, hi, m_dispatcher1);
    }
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->getInternalType() != btCollisionObject::CO_RIGID_BODY || !o->isActive() || Resting(o))
                continue;
            if (BoundsKept(o))
                Restage(o);
            else
                Rebound(o);
        }
    }
    // Rays meet single spheres, capsules and boxes in closed form; anything else goes through
    // Bullet's own test for its shape.
    void rayTest(const btVector3& from, const btVector3& to, RayResultCallback& result) const override {
        struct Walk : btBroadphaseRayCallback {
            const btVector3 &from, &to;
            RayResultCallback& result;
            Walk(const btVector3& f, const btVector3& t, RayResultCallback& r) : from(f), to(t), result(r) {
                btVector3 dir = (to - from).normalized();
                for (int i = 0; i < 3; ++i) {
                    m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
                    m_signs[i] = m_rayDirectionInverse[i] < 0;
                }
                m_lambda_max = dir.dot(to - from);
            }
            bool process(const btBroadphaseProxy* proxy) override {
                if (result.m_closestHitFraction == 0) return false;
                auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!result.needsCollision(object->getBroadphaseHandle())) return true;
                const btCollisionShape* shape = object->getCollisionShape();
                const btTransform& pose = object->getWorldTransform();
                btTransform toLocal = pose.inverse();
                btVector3 localFrom = toLocal * from, localDelta = toLocal.getBasis() * (to - from);
                btScalar fraction = 1;
                btVector3 normal;
                bool hit;
                switch (shape->getShapeType()) {
                    case SPHERE_SHAPE_PROXYTYPE:
                        hit = shapes::RaySphere(localFrom, localDelta,
                                                static_cast<const btSphereShape*>(shape)->getRadius(),
                                                fraction, normal);
                        break;
                    case BOX_SHAPE_PROXYTYPE:
                        hit =
                            shapes::RayBox(localFrom, localDelta,
                                           static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                                           fraction, normal);
                        break;
                    case CAPSULE_SHAPE_PROXYTYPE: {
                        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                        hit = shapes::RayCapsule(localFrom, localDelta, capsule->getUpAxis(),
                                                 capsule->getHalfHeight(), capsule->getRadius(), fraction,
                                                 normal);
                        break;
                    }
                    default:
                        rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from),
                                      btTransform(btMatrix3x3::getIdentity(), to), object, shape, pose,
                                      result);
                        return true;
                }
                if (hit && fraction < result.m_closestHitFraction) {
                    LocalRayResult local(object, nullptr, pose.getBasis() * normal, fraction);
                    result.addSingleResult(local, true);
                }
                return true;
            }
        } walk(from, to, result);
        m_broadphasePairCache->rayTest(from, to, walk);
        // Bodies posed out of their broadphase leaves since the last step (one already met above is
        // met again to no effect).
        for (btCollisionObject* stray : strays_) walk.process(stray->getBroadphaseHandle());
    }
    std::span<btCollisionObject* const> strays_;  // set by the caller for one query

    static void ResolveSpin(const btCollisionObject* o) {
        if (Body* b = BodyOf(o)) b->ResolveSpin();
    }

    // All contacts are solved as one batch. The solver is handed only the dynamic bodies, which
    // it must integrate whether or not they touch anything; kinematic bodies and scenery join it
    // through the contacts they have, so a crowd and a world that touch nothing cost it nothing.
    // The impulses come out the same: the solver works through the contacts in their own order.
    // It reads the spin of the kinematic bodies it is handed, so theirs is worked out first.
    void solveConstraints(btContactSolverInfo& info) override {
        if (getNumConstraints() > 0) {
            for (int i = 0; i < m_collisionObjects.size(); ++i) ResolveSpin(m_collisionObjects[i]);
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        movers_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            const btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (body && !body->isStaticOrKinematicObject()) movers_.push_back(m_collisionObjects[i]);
        }
        // Only pairs that answer contacts and have points go to the solver. A trigger volume of a
        // shape without a closed form has a manifold too, but must never push: a kinematic trigger
        // would otherwise shove any dynamic body it overlaps like a wall of infinite mass.
        touches_.clear();
        const int all = m_dispatcher1->getNumManifolds();
        btPersistentManifold** manifolds = all > 0 ? m_dispatcher1->getInternalManifoldPointer() : nullptr;
        for (int i = 0; i < all; ++i) {
            const btCollisionObject* a = manifolds[i]->getBody0();
            const btCollisionObject* b = manifolds[i]->getBody1();
            if (manifolds[i]->getNumContacts() == 0 || !m_dispatcher1->needsResponse(a, b)) continue;
            touches_.push_back(manifolds[i]);
            ResolveSpin(a);
            ResolveSpin(b);
        }
        const int solid = static_cast<int>(touches_.size());
        m_constraintSolver->prepareSolve(m_collisionObjects.size(), solid);
        // Islands are still built: they decide which bodies fall asleep.
        m_islandManager->buildIslands(m_dispatcher1, this);
        if (!movers_.empty() || solid > 0)
            m_constraintSolver->solveGroup(movers_.data(), static_cast<int>(movers_.size()),
                                           solid > 0 ? touches_.data() : nullptr, solid, nullptr, 0, info,
                                           m_debugDrawer, m_dispatcher1);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }

    // Bullet's own kinematic velocities, from the pose SetPose gave the body (its motion state
    // holds the same); the spin waits until it is read.
    static void SaveMotion(btRigidBody& rigid, Body& b, btScalar dt) {
        if (dt == btScalar(0)) return;
        const btTransform& now = rigid.getWorldTransform();
        const btTransform& was = rigid.getInterpolationWorldTransform();
        btVector3 velocity = (now.getOrigin() - was.getOrigin()) / dt;
        b.spinFrom = was.getBasis();
        b.spinTo = now.getBasis();
        b.spinDt = dt;
        b.spinDue = true;
        rigid.setLinearVelocity(velocity);
        rigid.setInterpolationLinearVelocity(velocity);
        rigid.setInterpolationWorldTransform(now);
    }

    // Each body on its own, so only the bodies that move are visited, not the scenery.
    void saveKinematicState(btScalar dt) override {
        for (Body* b : *bodies) {
            btRigidBody* body = b->rigid;
            if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
            if (!Resting(body)) {
                SaveMotion(*body, *b, dt);
                continue;
            }
            // A body left where it was stands still; a spin never worked out goes unread.
            bool spinning = b->spinDue;
            b->spinDue = false;
            if (spinning || !body->getLinearVelocity().isZero() || !body->getAngularVelocity().isZero()) {
                body->setLinearVelocity(btVector3(0, 0, 0));
                body->setAngularVelocity(btVector3(0, 0, 0));
                body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            }
        }
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    GameDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    GameDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    shapes::RoundBoxCreateFunc roundBox;
    uint32_t ignoreMatrix[32] = {};
    float lastDt = 0.02f;

    // Bodies by slot; a handle is its slot + 1 and the slot's generation, so a
    // handle of a destroyed body never finds the body that took its slot.
    struct Slot {
        std::unique_ptr<Body> body;
        uint32_t generation = 0;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;  // reused last-in first-out: the same calls give the same slots
    size_t live = 0;
    // The last step's touching pairs, and scratch for the next.
    Touches touching, found, kept;
    std::vector<ContactEvent> events;
    std::vector<const btCollisionObject*> candidates;  // scratch of OverlapSphere
    std::vector<Body*> movers;                         // kinematic and dynamic bodies, in no order
    // Bodies with stale bounds (see Body::stale), those of them posed since queries last looked, and
    // those found outside their broadphase leaves.
    std::vector<BodyId> stale, unchecked, escaped;
    uint32_t uncheckedLayers = 0;            // every layer of the unchecked ones (and maybe more)
    std::vector<btCollisionObject*> strays;  // scratch: the escaped bodies' objects, for a query

    Impl() {
        roundBox.general =
            config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
        for (int round : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
            dispatcher.registerCollisionCreateFunc(round, BOX_SHAPE_PROXYTYPE, &roundBox);
            dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, round, &roundBox);
        }
        filter.matrix = ignoreMatrix;
        dispatcher.matrix = ignoreMatrix;
        world.bodies = &movers;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Tuned for a few hundred bodies, many of them moving every step: bounds of resting
        // bodies are left alone, moving ones are fattened along their motion so they leave
        // their broadphase cell less often, and only a body that left its cell looks for new
        // pairs (rather than every moving body against everything, every step, which costs far
        // more with a crowd standing on one large ground); the solver takes all contacts as one
        // batch instead of sorting islands.
        world.setForceUpdateAllAabbs(false);
        broadphase.m_prediction = kPrediction;
        broadphase.m_deferedcollide = false;
        world.getSimulationIslandManager()->setSplitIslands(false);
    }

    ~Impl() {
        ForEach([this](Body& b) { RemoveFromWorld(b); });
    }

    Body* Find(BodyId id) const {
        uint32_t slot = static_cast<uint32_t>(id);
        if (slot == 0 || slot > slots.size()) return nullptr;
        const Slot& s = slots[slot - 1];
        return s.body && s.generation == static_cast<uint32_t>(id >> 32) ? s.body.get() : nullptr;
    }
    Body& Get(BodyId id) const {
        Body* b = Find(id);
        assert(b && "unknown physics body");
        return *b;
    }
    // In slot order.
    template <class F>
    void ForEach(F&& f) {
        for (Slot& s : slots)
            if (s.body) f(*s.body);
    }

    void RefreshBounds(Body& b) {
        world.Rebound(b.object.get());
        b.stale = b.escaped = false;
    }
    void MarkStale(Body& b) {
        if (!b.stale) {
            b.stale = true;
            stale.push_back(b.id);
        }
        if (b.queued || b.escaped) return;
        b.queued = true;
        unchecked.push_back(b.id);
        uncheckedLayers |= b.layers;
    }
    static bool Meets(const Body& b, uint32_t layerMask, bool triggers) {
        return (b.layers & layerMask) != 0 && (triggers || !b.desc.isTrigger);
    }
    // The objects of stale bodies that a query of this mask may meet and the broadphase cannot find
    // where they are now. Each body posed since the last query is looked at once, by the first
    // query that may meet it: its bounds against its broadphase leaf, which is wider than the bounds
    // it was given, so a crowd that shuffles about stays inside.
    std::span<btCollisionObject* const> Strays(uint32_t layerMask, bool triggers) {
        if ((uncheckedLayers & layerMask) != 0) Check(layerMask, triggers);
        strays.clear();
        for (BodyId id : escaped)
            if (Body* b = Find(id); b && b->escaped && b->object && Meets(*b, layerMask, triggers))
                strays.push_back(b->object.get());
        return strays;
    }
    // Looks at the unchecked bodies a query of this mask may meet; the others wait for one that may.
    void Check(uint32_t layerMask, bool triggers) {
        size_t kept = 0;
        uncheckedLayers = 0;
        for (BodyId id : unchecked) {
            Body* b = Find(id);
            if (!b || !b->stale || b->escaped || !b->object) {
                if (b) b->queued = false;
                continue;
            }
            if (!Meets(*b, layerMask, triggers)) {
                unchecked[kept++] = id;
                uncheckedLayers |= b->layers;
                continue;
            }
            b->queued = false;
            btVector3 lo, hi;
            b->object->getCollisionShape()->getAabb(b->object->getWorldTransform(), lo, hi);
            const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
            if (proxy && proxy->leaf && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) continue;
            b->escaped = true;
            escaped.push_back(id);
        }
        unchecked.resize(kept);
    }
    // Before a step: scenery posed by hand takes its bounds, in a fixed order (the step itself takes
    // those of the rigid bodies, in its own).
    void RefreshStaleScenery() {
        std::sort(stale.begin(), stale.end());
        for (BodyId id : stale)
            if (Body* b = Find(id); b && b->stale && !b->rigid && b->object) RefreshBounds(*b);
    }
    // After a step, which took every posed rigid body's bounds.
    void ForgetStale() {
        for (BodyId id : stale)
            if (Body* b = Find(id)) b->stale = b->queued = b->escaped = false;
        stale.clear();
        unchecked.clear();
        uncheckedLayers = 0;
        escaped.clear();
    }

    void BuildShape(Body& b) {
        b.children.clear();
        b.compound.reset();
        b.offset = btTransform::getIdentity();
        b.offsetTurns = false;
        const auto& shapes = b.desc.shapes;
        if (shapes.size() == 1) {
            b.children.push_back(MakeShape(shapes[0]));
            b.shape = b.children[0].get();
            b.offset = Pose(shapes[0].center, shapes[0].rotation);
            b.offsetTurns = !IsIdentity(b.offset.getBasis());
            return;
        }
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
        for (const auto& s : shapes) {
            b.children.push_back(MakeShape(s));
            b.compound->addChildShape(Pose(s.center, s.rotation), b.children.back().get());
        }
        if (shapes.empty()) {
            // A body without shapes still simulates; give it a speck that meets nothing.
            b.children.push_back(std::make_unique<btSphereShape>(kMinSize));
            b.compound->addChildShape(btTransform::getIdentity(), b.children.back().get());
        }
        b.shape = b.compound.get();
    }

    void CreateObject(Body& b, const btTransform& pose) {
        BuildShape(b);
        b.reach = b.shape->getContactBreakingThreshold(gContactBreakingThreshold);
        b.closedForm = std::all_of(b.children.begin(), b.children.end(),
                                   [](const auto& c) { return shapes::HasClosedForm(c.get()); });
        b.boundsFresh = false;
        b.stale = b.queued = b.escaped = false;  // the broadphase takes its bounds as it is added
        b.layers = 0;
        for (const PhysicsShape& shape : b.desc.shapes) b.layers |= 1u << (shape.layer & 31);
        b.spinDue = false;
        b.velocityBefore = Vector3{};
        btTransform t = pose * b.offset;
        const BodyDesc& d = b.desc;
        if (d.kind == BodyKind::Static) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(b.shape);
            obj->setWorldTransform(t);
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            b.rigid = nullptr;
            b.object = std::move(obj);
        } else {
            bool dynamic = d.kind == BodyKind::Dynamic;
            float mass = dynamic ? std::max(d.mass, 1e-4f) : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (dynamic) b.shape->calculateLocalInertia(mass, inertia);
            // Kinematic bodies take their poses through a motion state so a step sees their moves
            // as velocity; dynamic bodies are read straight from the simulation.
            if (!dynamic) b.motion = std::make_unique<btDefaultMotionState>(t);
            btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), b.shape, inertia);
            info.m_startWorldTransform = t;
            info.m_friction = 0.6f;
            info.m_restitution = 0.0f;
            auto rigid = std::make_unique<btRigidBody>(info);
            // Spinning bodies in this game are small; the gyroscopic term costs more than it shows.
            rigid->setFlags(rigid->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
            if (!dynamic) {
                rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                rigid->setActivationState(DISABLE_DEACTIVATION);
            }
            b.rigid = rigid.get();
            b.object = std::move(rigid);
        }
        if (d.isTrigger)
            b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.object->setUserPointer(&b);
        if (b.rigid) {
            movers.push_back(&b);
            ApplySettings(b);
            // A body covering more than its own size or kCcdStep in one step could pass through a
            // thin target; only then is the step swept. Bullets at the game's speeds stay below it.
            btVector3 c;
            btScalar r;
            b.shape->getBoundingSphere(c, r);
            b.rigid->setCcdMotionThreshold(std::max(r, kCcdStep));
            b.rigid->setCcdSweptSphereRadius(r * 0.5f);
            world.addRigidBody(b.rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            if (!b.gravity) b.rigid->setGravity(btVector3(0, 0, 0));
        } else {
            world.addCollisionObject(b.object.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
        }
    }

    void ApplySettings(Body& b) {
        if (!b.rigid) return;
        b.rigid->setDamping(DampingFromDrag(b.drag, lastDt), DampingFromDrag(b.angularDrag, lastDt));
        b.rigid->setLinearFactor(b.linearFactor);
        b.rigid->setAngularFactor(b.angularFactor);
        int flags = b.rigid->getFlags();
        if (b.gravity) {
            b.rigid->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            if (b.desc.kind == BodyKind::Dynamic) b.rigid->setGravity(world.getGravity());
        } else {
            b.rigid->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            b.rigid->setGravity(btVector3(0, 0, 0));
        }
    }

    void RemoveFromWorld(Body& b) {
        if (!b.object) return;
        if (b.rigid) {
            auto it = std::find(movers.begin(), movers.end(), &b);
            *it = movers.back();
            movers.pop_back();
            world.removeRigidBody(b.rigid);
        } else
            world.removeCollisionObject(b.object.get());
        b.object.reset();
        b.rigid = nullptr;
        b.motion.reset();
    }

    // Where the Bullet object of a body at `pose` sits. A plain shift (a capsule standing on its
    // base) skips multiplying by the identity.
    static btTransform Placed(const Body& b, const btTransform& pose) {
        if (b.offsetTurns) return pose * b.offset;
        return btTransform(pose.getBasis(), pose(b.offset.getOrigin()));
    }

    btTransform BodyPose(const Body& b) const { return b.object->getWorldTransform() * b.offset.inverse(); }

    void CollectTouching(Touches& out) const {
        out.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const Body* b0 = BodyOf(m->getBody0());
            const Body* b1 = BodyOf(m->getBody1());
            if (!b0 || !b1) continue;
            bool trigger = b0->desc.isTrigger || b1->desc.isTrigger;
            float limit = trigger ? 0.0f : kSolidKeepDistance;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                float dist = p.getDistance();
                if (dist > limit) continue;
                int c0 = b0->compound ? p.m_index0 : 0;
                int c1 = b1->compound ? p.m_index1 : 0;
                int l0 = b0->LayerOf(c0), l1 = b1->LayerOf(c1);
                if (ignoreMatrix[l0 & 31] & (1u << (l1 & 31))) continue;
                uint64_t k0 = b0->KeyOf(c0), k1 = b1->KeyOf(c1);
                if (k0 == 0 || k1 == 0 || k0 == k1) continue;
                Vector3 normal = FromBt(p.m_normalWorldOnB);  // from body1 towards body0
                Vector3 v0 = b0->velocityBefore, v1 = b1->velocityBefore;
                PairKey key{k0, k1, trigger};
                if (k0 > k1) {
                    key = {k1, k0, trigger};
                    normal = -normal;
                    std::swap(v0, v1);
                }
                Vector3 point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
                out.push_back({key, Touch{dist, point, normal, v0, v1, static_cast<uint32_t>(out.size())}});
            }
        }
        for (const auto& [key, touch] : dispatcher.triggers) {
            out.push_back({key, touch});
            out.back().second.seen = static_cast<uint32_t>(out.size() - 1);
        }
        // One entry per pair: the first point seen unless a later one lies deeper.
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second.seen < y.second.seen;
        });
        size_t last = 0;
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i].first == out[last].first) {
                if (out[i].second.depth < out[last].second.depth) out[last].second = out[i].second;
            } else {
                out[++last] = out[i];
            }
        }
        if (!out.empty()) out.resize(last + 1);
    }

    // Events for the change from `touching` to `now`, which becomes the new `touching`.
    void Diff(const Touches& now) {
        events.clear();
        kept.clear();
        auto emit = [&](ContactPhase phase, const PairKey& k, const Touch& t) {
            events.push_back(
                {phase, k.trigger, k.a, k.b, t.point, t.normal, t.depth, t.velocityA, t.velocityB});
        };
        auto old = touching.begin();
        auto cur = now.begin();
        while (old != touching.end() || cur != now.end()) {
            if (cur == now.end() || (old != touching.end() && old->first < cur->first)) {
                if (old->first.trigger) emit(ContactPhase::Exit, old->first, old->second);
                ++old;
            } else if (old == touching.end() || cur->first < old->first) {
                if (cur->first.trigger ||
                    cur->second.depth <= kSolidTouchDistance) {  // else near, not touching
                    emit(ContactPhase::Enter, cur->first, cur->second);
                    kept.push_back(*cur);
                }
                ++cur;
            } else {
                if (cur->first.trigger) emit(ContactPhase::Stay, cur->first, cur->second);
                kept.push_back(*cur);
                ++old;
                ++cur;
            }
        }
        touching.swap(kept);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    uint32_t slot;
    if (!impl_->freeSlots.empty()) {
        slot = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(impl_->slots.size());
        impl_->slots.emplace_back();
    }
    Impl::Slot& s = impl_->slots[slot];
    s.body = std::make_unique<Body>();
    Body& b = *s.body;
    b.id = (static_cast<BodyId>(s.generation) << 32) | (slot + 1);
    b.desc = desc;
    ++impl_->live;
    impl_->CreateObject(b, Pose(desc.position, desc.rotation));
    return b.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Body* b = impl_->Find(id);
    if (!b) return;
    impl_->RemoveFromWorld(*b);
    uint32_t slot = static_cast<uint32_t>(id) - 1;
    Impl::Slot& s = impl_->slots[slot];
    s.body.reset();
    ++s.generation;
    impl_->freeSlots.push_back(slot);
    --impl_->live;
}

bool PhysicsWorld::Exists(BodyId id) const {
    return impl_->Find(id) != nullptr;
}

void PhysicsWorld::Rebuild(BodyId id, const BodyDesc& desc) {
    Body& b = impl_->Get(id);
    btTransform pose = impl_->BodyPose(b);
    btVector3 v(0, 0, 0), w(0, 0, 0);
    if (b.rigid) {
        v = b.rigid->getLinearVelocity();
        b.ResolveSpin();
        w = b.rigid->getAngularVelocity();
    }
    impl_->RemoveFromWorld(b);
    b.desc = desc;
    impl_->CreateObject(b, pose);
    if (b.rigid && desc.kind == BodyKind::Dynamic) {
        b.rigid->setLinearVelocity(v * b.linearFactor);
        b.rigid->setAngularVelocity(w * b.angularFactor);
    }
}

void PhysicsWorld::SetPose(BodyId id, Vector3 position, Quaternion rotation, bool teleport,
                           bool refreshBounds) {
    Body& b = impl_->Get(id);
    btTransform t = impl_->Placed(b, Pose(position, rotation));
    b.object->setWorldTransform(t);
    b.posed = true;
    if (b.rigid) {
        if (b.motion) b.motion->setWorldTransform(t);
        // A kinematic body keeps its last stepped pose as the start of its motion,
        // so the next step sees the move as a velocity and pushes what is in the way.
        if (b.desc.kind == BodyKind::Dynamic || teleport) {
            b.rigid->setInterpolationWorldTransform(t);
            if (b.desc.kind == BodyKind::Dynamic) b.rigid->activate(true);
        }
    }
    b.boundsFresh = refreshBounds;
    if (refreshBounds)
        impl_->RefreshBounds(b);
    else
        impl_->MarkStale(b);
}

Vector3 PhysicsWorld::Position(BodyId id) const {
    const Body& b = impl_->Get(id);
    return FromBt(impl_->BodyPose(b).getOrigin());
}

void PhysicsWorld::GetPose(BodyId id, Vector3& position, Quaternion& rotation) const {
    const Body& b = impl_->Get(id);
    btTransform t = impl_->BodyPose(b);
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation()).normalized();
}

Quaternion PhysicsWorld::Rotation(BodyId id) const {
    const Body& b = impl_->Get(id);
    return FromBt(impl_->BodyPose(b).getRotation()).normalized();
}

Vector3 PhysicsWorld::LinearVelocity(BodyId id) const {
    const Body& b = impl_->Get(id);
    return b.rigid ? FromBt(b.rigid->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetLinearVelocity(BodyId id, Vector3 v) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    btVector3 bv = ToBt(v) * b.linearFactor;
    if (!bv.isZero()) b.rigid->activate(true);
    b.rigid->setLinearVelocity(bv);
}

Vector3 PhysicsWorld::AngularVelocity(BodyId id) const {
    Body& b = impl_->Get(id);
    b.ResolveSpin();
    return b.rigid ? FromBt(b.rigid->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 w) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    btVector3 bw = ToBt(w) * b.angularFactor;
    if (!bw.isZero()) b.rigid->activate(true);
    b.rigid->setAngularVelocity(bw);
}

void PhysicsWorld::AddForce(BodyId id, Vector3 force, ForceMode mode) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    btVector3 f = ToBt(force);
    if (f.isZero()) return;
    b.rigid->activate(true);
    float mass = 1.0f / std::max(b.rigid->getInvMass(), 1e-12f);
    switch (mode) {
        case ForceMode::Force:
            b.rigid->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b.rigid->applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            b.rigid->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.rigid->applyCentralImpulse(f * mass);
            break;
    }
}

void PhysicsWorld::AddForceAtPosition(BodyId id, Vector3 force, Vector3 worldPoint, ForceMode mode) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    btVector3 f = ToBt(force);
    if (f.isZero()) return;
    b.rigid->activate(true);
    float mass = 1.0f / std::max(b.rigid->getInvMass(), 1e-12f);
    btVector3 rel = ToBt(worldPoint) - b.rigid->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b.rigid->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b.rigid->applyForce(f * mass, rel);
            break;
        case ForceMode::Impulse:
            b.rigid->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            b.rigid->applyImpulse(f * mass, rel);
            break;
    }
}

void PhysicsWorld::AddTorque(BodyId id, Vector3 torque, ForceMode mode) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    btVector3 t = ToBt(torque);
    if (t.isZero()) return;
    b.rigid->activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.rigid->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b.rigid->applyTorque(b.rigid->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            b.rigid->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() + t * b.angularFactor);
            break;
    }
}

Vector3 PhysicsWorld::PointVelocity(BodyId id, Vector3 worldPoint) const {
    Body& b = impl_->Get(id);
    if (!b.rigid) return {};
    b.ResolveSpin();
    return FromBt(b.rigid->getVelocityInLocalPoint(ToBt(worldPoint) - b.rigid->getCenterOfMassPosition()));
}

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    Body& b = impl_->Get(id);
    b.drag = std::max(drag, 0.0f);
    b.angularDrag = std::max(angularDrag, 0.0f);
    impl_->ApplySettings(b);
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool on) {
    Body& b = impl_->Get(id);
    if (b.gravity == on) return;
    b.gravity = on;
    impl_->ApplySettings(b);
    if (b.rigid && on) b.rigid->activate(true);
}

void PhysicsWorld::SetFreeze(BodyId id, Vector3 linearFactor, Vector3 angularFactor) {
    Body& b = impl_->Get(id);
    b.linearFactor = ToBt(linearFactor);
    b.angularFactor = ToBt(angularFactor);
    impl_->ApplySettings(b);
    if (b.rigid && b.desc.kind == BodyKind::Dynamic) {
        b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() * b.linearFactor);
        b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() * b.angularFactor);
    }
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Body& b = impl_->Get(id);
    return b.rigid && b.desc.kind == BodyKind::Dynamic && !b.rigid->isActive();
}

void PhysicsWorld::Sleep(BodyId id) {
    Body& b = impl_->Get(id);
    if (!b.rigid || b.desc.kind != BodyKind::Dynamic) return;
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    b.rigid->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    Body& b = impl_->Get(id);
    if (b.rigid && b.desc.kind == BodyKind::Dynamic) b.rigid->activate(true);
}

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world.setGravity(ToBt(g));
    impl_->ForEach([this](Body& b) { impl_->ApplySettings(b); });
}

Vector3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0.0f) {
        impl_->events.clear();
        return;
    }
    if (dt != impl_->lastDt) {
        impl_->lastDt = dt;
        impl_->ForEach([this](Body& b) { impl_->ApplySettings(b); });
    }
    // Scenery has no velocity and is never posed between steps by the simulation: only the bodies
    // that move need their records brought up to date.
    for (Body* b : impl_->movers) b->velocityBefore = FromBt(b->rigid->getLinearVelocity());
    impl_->RefreshStaleScenery();
    impl_->dispatcher.triggers.clear();
    impl_->world.stepSimulation(dt, 0);
    impl_->ForgetStale();
    for (Body* b : impl_->movers) b->posed = false;
    impl_->CollectTouching(impl_->found);
    impl_->Diff(impl_->found);
}

std::span<const ContactEvent> PhysicsWorld::Events() const {
    return impl_->events;
}

std::vector<std::pair<uint64_t, uint64_t>> PhysicsWorld::ForgetPairsOf(uint64_t key) {
    std::vector<std::pair<uint64_t, uint64_t>> ended;
    std::erase_if(impl_->touching, [&](const auto& entry) {
        const PairKey& k = entry.first;
        if (k.a != key && k.b != key) return false;
        if (k.trigger) ended.emplace_back(k.a, k.b);
        return true;
    });
    return ended;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t* m = impl_->ignoreMatrix;
    bool was = (m[a] >> b) & 1u;
    if (was == ignore) return;
    if (ignore) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Existing pairs were admitted under the old matrix: let the broadphase pair everything afresh.
    // A fresh proxy has the shape's bare bounds, which the next step widens as usual.
    impl_->ForEach([this](Body& b) {
        if (!b.object) return;
        impl_->world.refreshBroadphaseProxy(b.object.get());
        b.boundsFresh = false;
    });
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->ignoreMatrix[a] >> b) & 1u;
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    uint64_t ignoreOwner;
    const Body* body = nullptr;
    int child = 0;
    btVector3 normal;

    RayCallback(uint32_t m, bool t, uint64_t ignore) : mask(m), triggers(t), ignoreOwner(ignore) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b || (b->desc.isTrigger && !triggers)) return false;
        if (ignoreOwner != 0 && b->desc.owner == ignoreOwner) return false;
        if (b->desc.shapes.empty()) return false;
        for (const auto& s : b->desc.shapes)
            if (InMask(mask, s.layer)) return true;
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Body* b = BodyOf(r.m_collisionObject);
        int c = 0;
        if (b->compound && r.m_localShapeInfo) c = r.m_localShapeInfo->m_triangleIndex;
        if (!InMask(mask, b->LayerOf(c))) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        body = b;
        child = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<uint64_t>* out;

    OverlapCallback(const btCollisionObject* p, uint32_t m, bool t, std::vector<uint64_t>* o)
        : probe(p), mask(m), triggers(t), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b || (b->desc.isTrigger && !triggers) || b->desc.shapes.empty()) return false;
        for (const auto& s : b->desc.shapes)
            if (InMask(mask, s.layer)) return true;
        return false;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const Body* b = BodyOf(other);
        if (!b) return 0;
        int c = b->compound ? (probeFirst ? index1 : index0) : 0;
        if (InMask(mask, b->LayerOf(c))) out->push_back(b->KeyOf(c));
        return 0;
    }
};

}  // namespace

std::optional<RayHitResult> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                  uint32_t layerMask, bool includeTriggers,
                                                  uint64_t ignoreOwner) const {
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || layerMask == 0) return std::nullopt;
    // An unbounded ray is cut at a length far beyond any world the game builds.
    float length = std::min(maxDistance, 1.0e5f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(layerMask, includeTriggers, ignoreOwner);
    impl_->world.strays_ = impl_->Strays(layerMask, includeTriggers);
    impl_->world.rayTest(from, to, cb);
    impl_->world.strays_ = {};
    if (!cb.body) return std::nullopt;
    RayHitResult hit;
    hit.key = cb.body->KeyOf(cb.child);
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal.safeNormalize());
    return hit;
}

std::vector<uint64_t> PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                  bool includeTriggers) const {
    std::vector<uint64_t> keys;
    if (!(radius >= 0.0f) || layerMask == 0) return keys;
    btScalar r = Size(radius);
    btVector3 c = Pose(center, Quaternion::identity()).getOrigin();
    // Candidates from the broadphase, then each shape tested in closed form.
    struct Gather : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*>& out;
        explicit Gather(std::vector<const btCollisionObject*>& o) : out(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };
    auto& candidates = impl_->candidates;
    candidates.clear();
    Gather gather(candidates);
    impl_->broadphase.aabbTest(c - btVector3(r, r, r), c + btVector3(r, r, r), gather);
    // Bodies posed out of their broadphase leaves since the last step; duplicates are dropped below.
    for (btCollisionObject* stray : impl_->Strays(layerMask, includeTriggers)) candidates.push_back(stray);
    std::optional<btSphereShape> sphere;
    std::optional<btCollisionObject> probe;
    for (const btCollisionObject* object : candidates) {
        const Body* b = BodyOf(object);
        if (!b || (b->desc.isTrigger && !includeTriggers) || b->desc.shapes.empty()) continue;
        int count = b->compound ? b->compound->getNumChildShapes() : 1;
        for (int i = 0; i < count && i < static_cast<int>(b->desc.shapes.size()); ++i) {
            if (!InMask(layerMask, b->LayerOf(i))) continue;
            const btCollisionShape* shape =
                b->compound ? b->compound->getChildShape(i) : object->getCollisionShape();
            btTransform pose = b->compound ? object->getWorldTransform() * b->compound->getChildTransform(i)
                                           : object->getWorldTransform();
            std::optional<bool> reaches = shapes::SphereReaches(c, r, shape, pose);
            if (reaches) {
                if (*reaches) keys.push_back(b->KeyOf(i));
                continue;
            }
            // A shape of another kind: the general contact test against this one object.
            if (!probe) {
                sphere.emplace(r);
                probe.emplace();
                probe->setCollisionShape(&*sphere);
                probe->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), c));
            }
            OverlapCallback cb(&*probe, layerMask, includeTriggers, &keys);
            impl_->world.contactPairTest(&*probe, const_cast<btCollisionObject*>(object), cb);
            break;
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->live;
}

}  // namespace engine
