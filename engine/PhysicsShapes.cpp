#include "engine/PhysicsShapes.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <algorithm>
#include <cassert>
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

namespace {

// The parameter along a..b of the point nearest the box [-half, half]. The squared distance is
// convex and quadratic between the points where the segment crosses a face plane, so the
// minimum is found exactly, piece by piece.
btScalar ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& half) {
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

// A sphere or capsule as its core segment a..b (a point for a sphere) and a radius.
struct Core {
    btVector3 a, b;
    btScalar radius;
};

std::optional<Core> CoreOf(const btCollisionShape* shape, const btTransform& pose) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return Core{pose.getOrigin(), pose.getOrigin(),
                        static_cast<const btSphereShape*>(shape)->getRadius()};
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 half = pose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
            return Core{pose.getOrigin() - half, pose.getOrigin() + half, capsule->getRadius()};
        }
        default:
            return std::nullopt;
    }
}

// The closest points c1 on p1..q1 and c2 on p2..q2.
void ClosestOnSegments(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2,
                       btVector3& c1, btVector3& c2) {
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e > SIMD_EPSILON) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else if (a > SIMD_EPSILON) {
        btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            // Parallel segments (no single closest pair) start from the first one's end.
            btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

std::optional<Meeting> MeetRounds(const Core& a, const Core& b) {
    btVector3 onA, onB;
    ClosestOnSegments(a.a, a.b, b.a, b.b, onA, onB);
    btVector3 gap = onA - onB;
    btScalar length = gap.length(), distance = length - a.radius - b.radius;
    if (distance > 0) return std::nullopt;
    // Cores that cross have no direction between them: up is as good as any.
    btVector3 normal = length > SIMD_EPSILON ? gap / length : btVector3(0, 1, 0);
    btVector3 surfaceA = onA - normal * a.radius, surfaceB = onB + normal * b.radius;
    return Meeting{(surfaceA + surfaceB) * btScalar(0.5), normal, distance};
}

// The normal points from the box towards the round shape.
std::optional<Meeting> MeetRoundBox(const Core& round, const btBoxShape& box, const btTransform& boxPose) {
    btTransform toBox = boxPose.inverse();
    btVector3 a = toBox * round.a, b = toBox * round.b;
    btVector3 half = box.getHalfExtentsWithMargin();
    // Clear of the box on one of its own axes: the world bounds of a turned box reach far beyond it.
    for (int i = 0; i < 3; ++i)
        if (btMin(a[i], b[i]) - round.radius > half[i] || btMax(a[i], b[i]) + round.radius < -half[i])
            return std::nullopt;
    btScalar t = ClosestOnSegment(a, b, half);
    btVector3 onCore = a + (b - a) * t;
    btVector3 onBox(std::clamp(onCore.x(), -half.x(), half.x()), std::clamp(onCore.y(), -half.y(), half.y()),
                    std::clamp(onCore.z(), -half.z(), half.z()));
    btVector3 gap = onCore - onBox;
    btScalar coreDistance = gap.length();
    btVector3 normal;
    btScalar distance;
    if (coreDistance > SIMD_EPSILON) {
        distance = coreDistance - round.radius;
        if (distance > 0) return std::nullopt;
        normal = gap / coreDistance;
    } else {
        // The core reaches into the box: out through the nearest face.
        int axis = 0;
        btScalar depth = SIMD_INFINITY;
        for (int i = 0; i < 3; ++i) {
            btScalar d = half[i] - btFabs(onCore[i]);
            if (d < depth) {
                depth = d;
                axis = i;
            }
        }
        normal.setZero();
        normal[axis] = onCore[axis] < 0 ? -1 : 1;
        onBox[axis] = normal[axis] * half[axis];
        distance = -(depth + round.radius);
    }
    btVector3 worldNormal = boxPose.getBasis() * normal;
    btVector3 surfaceRound = boxPose * onCore - worldNormal * round.radius;
    return Meeting{(surfaceRound + boxPose * onBox) * btScalar(0.5), worldNormal, distance};
}

// Two boxes by separating axes: the three faces of each and the nine edge pairs. They meet when
// no axis separates them; the axis of least overlap gives the normal.
std::optional<Meeting> MeetBoxes(const btBoxShape& boxA, const btTransform& poseA, const btBoxShape& boxB,
                                 const btTransform& poseB) {
    const btMatrix3x3 &ra = poseA.getBasis(), &rb = poseB.getBasis();
    btVector3 ha = boxA.getHalfExtentsWithMargin(), hb = boxB.getHalfExtentsWithMargin();
    btVector3 centres = poseA.getOrigin() - poseB.getOrigin();  // from b towards a
    btVector3 axesA[3] = {ra.getColumn(0), ra.getColumn(1), ra.getColumn(2)};
    btVector3 axesB[3] = {rb.getColumn(0), rb.getColumn(1), rb.getColumn(2)};
    btScalar least = SIMD_INFINITY;
    btVector3 normal(0, 1, 0);
    auto test = [&](btVector3 axis) {
        btScalar length = axis.length();
        if (length < btScalar(1e-5)) return true;  // parallel edges: the face axes decide
        axis /= length;
        btScalar reach = 0;
        for (int i = 0; i < 3; ++i)
            reach += ha[i] * btFabs(axis.dot(axesA[i])) + hb[i] * btFabs(axis.dot(axesB[i]));
        btScalar along = axis.dot(centres), overlap = reach - btFabs(along);
        if (overlap < 0) return false;
        if (overlap < least) {
            least = overlap;
            normal = along < 0 ? -axis : axis;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(axesA[i]) || !test(axesB[i])) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(axesA[i].cross(axesB[j]))) return std::nullopt;
    // A point of b near a, and the point of a nearest to it.
    auto clampInto = [](const btVector3& p, const btTransform& pose, const btVector3& h) {
        btVector3 local = pose.invXform(p);
        for (int i = 0; i < 3; ++i) local[i] = std::clamp(local[i], -h[i], h[i]);
        return pose * local;
    };
    btVector3 onB = clampInto(clampInto(poseB.getOrigin(), poseA, ha), poseB, hb);
    btVector3 onA = clampInto(onB, poseA, ha);
    return Meeting{(onA + onB) * btScalar(0.5), normal, -least};
}

}  // namespace

bool HasClosedForm(const btCollisionShape* shape) {
    int type = shape->getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE;
}

std::optional<Meeting> Meet(const btCollisionShape* a, const btTransform& poseA, const btCollisionShape* b,
                            const btTransform& poseB) {
    assert(HasClosedForm(a) && HasClosedForm(b) && "Meet takes only shapes with closed forms");
    const bool boxA = a->getShapeType() == BOX_SHAPE_PROXYTYPE,
               boxB = b->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (boxA && boxB)
        return MeetBoxes(*static_cast<const btBoxShape*>(a), poseA, *static_cast<const btBoxShape*>(b),
                         poseB);
    if (boxB) return MeetRoundBox(*CoreOf(a, poseA), *static_cast<const btBoxShape*>(b), poseB);
    if (boxA) {
        std::optional<Meeting> m = MeetRoundBox(*CoreOf(b, poseB), *static_cast<const btBoxShape*>(a), poseA);
        if (m) m->normal = -m->normal;
        return m;
    }
    return MeetRounds(*CoreOf(a, poseA), *CoreOf(b, poseB));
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
