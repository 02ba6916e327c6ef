#include "engine/PhysicsShapes.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <algorithm>
#include <new>

namespace engine::shapes {

// Rays against a single sphere, capsule or box, in the shape's frame: the fraction of from..to at
// the first surface point and the outward normal there. A ray that starts inside (or on) the
// shape does not hit it, as with the general convex cast these replace, which is iterative and
// lands only near the surface.
bool RaySphere(const btVector3& from, const btVector3& delta, btScalar radius, btScalar& fraction,
               btVector3& normal) {
    btScalar a = delta.length2(), b = from.dot(delta), c = from.length2() - radius * radius;
    if (c <= 0 || b >= 0 || a <= 0) return false;
    btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    btScalar t = (-b - btSqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    fraction = t;
    normal = (from + delta * t) / radius;
    return true;
}

bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& fraction,
            btVector3& normal) {
    btScalar enter = -SIMD_INFINITY, leave = SIMD_INFINITY;
    int axis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(from[i]) > half[i]) inside = false;
        if (btFabs(delta[i]) < SIMD_EPSILON) {
            if (btFabs(from[i]) > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - from[i]) / delta[i], t1 = (half[i] - from[i]) / delta[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = btMin(leave, t1);
    }
    if (inside || axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
    fraction = enter;
    normal.setZero();
    normal[axis] = delta[axis] > 0 ? -1 : 1;
    return true;
}

bool RayCapsule(const btVector3& from, const btVector3& delta, int up, btScalar halfHeight, btScalar radius,
                btScalar& fraction, btVector3& normal) {
    // Inside when the nearest point of the core segment is within the radius.
    btVector3 nearest(0, 0, 0);
    nearest[up] = std::clamp(from[up], -halfHeight, halfHeight);
    if ((from - nearest).length2() <= radius * radius) return false;
    bool found = false;
    btScalar best = 2;
    // The side: the cylinder about the axis, between the two cap centres.
    btVector3 o = from, d = delta;
    o[up] = 0;
    d[up] = 0;
    btScalar t, ts;
    btVector3 n;
    if (RaySphere(o, d, radius, t, n) && btFabs(from[up] + delta[up] * t) <= halfHeight) {
        best = t;
        normal = n;
        found = true;
    }
    for (btScalar end : {-halfHeight, halfHeight}) {
        btVector3 centre(0, 0, 0);
        centre[up] = end;
        if (RaySphere(from - centre, delta, radius, ts, n) && ts < best) {
            best = ts;
            normal = n;
            found = true;
        }
    }
    if (found) fraction = best;
    return found;
}

// Whether a sphere touches or reaches into a single shape at `pose`; nothing for shapes without a
// closed form here.
std::optional<bool> SphereReaches(const btVector3& centre, btScalar radius, const btCollisionShape* shape,
                                  const btTransform& pose) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar reach = radius + static_cast<const btSphereShape*>(shape)->getRadius();
            return (centre - pose.getOrigin()).length2() <= reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 local = pose.invXform(centre), core(0, 0, 0);
            int up = capsule->getUpAxis();
            core[up] = std::clamp(local[up], -capsule->getHalfHeight(), capsule->getHalfHeight());
            btScalar reach = radius + capsule->getRadius();
            return (local - core).length2() <= reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 local = pose.invXform(centre);
            btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 onBox(std::clamp(local.x(), -half.x(), half.x()),
                            std::clamp(local.y(), -half.y(), half.y()),
                            std::clamp(local.z(), -half.z(), half.z()));
            return (local - onBox).length2() <= radius * radius;
        }
        default:
            return std::nullopt;
    }
}

namespace {

// Spheres and capsules against boxes: bullets meet walls, survivors stand on the ground and walk
// through trigger volumes. While the sphere's centre or the capsule's core segment stays outside
// the box the closest points have a closed form, which spares the iterative convex solver: it
// converges slowly against boxes many times larger than the round shape. A core inside the box
// (a deep hit, a body inside a volume) goes to the general algorithm, as every pair did before.
class RoundBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    RoundBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                      const btCollisionObjectWrapper* w1, btCollisionAlgorithmCreateFunc* general)
        : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold), general_(general) {
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
            ownManifold_ = true;
        }
    }
    ~RoundBoxAlgorithm() override {
        if (fallback_) {
            fallback_->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(fallback_);
        }
        if (ownManifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        out->setPersistentManifold(manifold_);
        bool boxFirst = w0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* roundW = boxFirst ? w1 : w0;
        const btCollisionObjectWrapper* boxW = boxFirst ? w0 : w1;
        const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
        const btTransform& boxPose = boxW->getWorldTransform();
        const btTransform& roundPose = roundW->getWorldTransform();

        // The round shape as a core segment a..b and a radius, in the box's frame.
        btScalar radius;
        btVector3 halfAxis(0, 0, 0);
        const btCollisionShape* round = roundW->getCollisionShape();
        if (round->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto* capsule = static_cast<const btCapsuleShape*>(round);
            radius = capsule->getRadius();
            halfAxis = roundPose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        } else {
            radius = static_cast<const btSphereShape*>(round)->getRadius();
        }
        btTransform toBox = boxPose.inverse();
        btVector3 a = toBox * (roundPose.getOrigin() - halfAxis);
        btVector3 b = toBox * (roundPose.getOrigin() + halfAxis);
        btVector3 half = box->getHalfExtentsWithMargin();

        btScalar t = ClosestOnSegment(a, b, half);
        btVector3 onCore = a + (b - a) * t;
        btVector3 onBox(std::clamp(onCore.x(), -half.x(), half.x()),
                        std::clamp(onCore.y(), -half.y(), half.y()),
                        std::clamp(onCore.z(), -half.z(), half.z()));
        btVector3 gap = onCore - onBox;
        btScalar coreDistance = gap.length();
        if (coreDistance < kCoreInside) {
            General(w0, w1, info, out);
            return;
        }
        btVector3 normal = boxPose.getBasis() * (gap / coreDistance);  // from the box towards the round shape
        btVector3 boxPoint = boxPose * onBox;
        btScalar distance = coreDistance - radius;
        if (distance < manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold) {
            // The normal and point belong to the second body of the pair.
            if (boxFirst)
                out->addContactPoint(-normal, boxPoint + normal * distance, distance);
            else
                out->addContactPoint(normal, boxPoint, distance);
        }
        out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

private:
    // Below this the core counts as touching the box, where the closed form has no normal.
    static constexpr btScalar kCoreInside = 1e-4f;

    // The parameter along a..b of the point nearest the box [-half, half]. The squared distance is
    // convex and quadratic between the points where the segment crosses a face plane, so the
    // minimum is found exactly, piece by piece.
    static btScalar ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& half) {
        btVector3 d = b - a;
        // The ends and up to six crossings, in ascending order.
        btScalar cuts[8] = {0};
        int n = 1;
        for (int i = 0; i < 3; ++i) {
            if (btFabs(d[i]) < SIMD_EPSILON) continue;
            for (btScalar plane : {-half[i], half[i]}) {
                btScalar t = (plane - a[i]) / d[i];
                if (!(t > 0 && t < 1)) continue;
                int at = n++;
                for (; at > 0 && cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
                cuts[at] = t;
            }
        }
        cuts[n++] = 1;
        btScalar best = 0, bestValue = SIMD_INFINITY;
        for (int k = 0; k + 1 < n; ++k) {
            btScalar lo = cuts[k], hi = cuts[k + 1];
            btScalar mid = (lo + hi) * 0.5f;
            // On this piece each axis is below, inside or above its slab; only the outside ones count.
            btScalar qa = 0, qb = 0;
            for (int i = 0; i < 3; ++i) {
                btScalar p = a[i] + d[i] * mid;
                btScalar bound = p > half[i] ? half[i] : p < -half[i] ? -half[i] : p;
                if (bound == p) continue;
                qa += d[i] * d[i];
                qb += d[i] * (a[i] - bound);
            }
            btScalar t = qa > 0 ? std::clamp(-qb / qa, lo, hi) : lo;
            btScalar value = 0;
            for (int i = 0; i < 3; ++i) {
                btScalar p = a[i] + d[i] * t;
                btScalar outside = btMax(btFabs(p) - half[i], btScalar(0));
                value += outside * outside;
            }
            if (value < bestValue) {
                bestValue = value;
                best = t;
            }
        }
        return best;
    }

    void General(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                 const btDispatcherInfo& info, btManifoldResult* out) {
        if (!fallback_) {
            btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
            ci.m_manifold = manifold_;
            fallback_ = general_->CreateCollisionAlgorithm(ci, w0, w1);
        }
        fallback_->processCollision(w0, w1, info, out);
        out->refreshContactPoints();
    }

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    btCollisionAlgorithmCreateFunc* general_;
    btCollisionAlgorithm* fallback_ = nullptr;
};
static_assert(sizeof(RoundBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm),
              "the dispatcher's pool holds algorithms up to the size of the general one");

}  // namespace

btCollisionAlgorithm* RoundBoxCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                   const btCollisionObjectWrapper* w0,
                                                                   const btCollisionObjectWrapper* w1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundBoxAlgorithm));
    return new (mem) RoundBoxAlgorithm(ci, w0, w1, general);
}

}  // namespace engine::shapes
