#pragma once
// Closed forms for the shapes the game uses most (spheres, capsules, boxes), used by the physics
// world in place of Bullet's iterative convex tests where the answer has an exact formula.
// Engine-internal: only the physics world includes it.

#include <btBulletCollisionCommon.h>

#include <optional>

namespace engine::shapes {

// Rays in the shape's own frame, from `from` along `delta`: true with the fraction of `delta` at
// the first surface point and the outward normal there. A ray starting inside (or on) the shape
// does not hit it.
bool RaySphere(const btVector3& from, const btVector3& delta, btScalar radius, btScalar& fraction,
               btVector3& normal);
bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& fraction,
            btVector3& normal);
// `up` is the capsule's axis (0, 1, 2); `halfHeight` the half length of its core segment.
bool RayCapsule(const btVector3& from, const btVector3& delta, int up, btScalar halfHeight, btScalar radius,
                btScalar& fraction, btVector3& normal);

// Whether a sphere (world centre and radius) touches or reaches into a single shape at `pose`;
// nothing for shapes without a closed form here.
std::optional<bool> SphereReaches(const btVector3& centre, btScalar radius, const btCollisionShape* shape,
                                  const btTransform& pose);

// How two shapes meet when they touch or reach into each other: the point halfway between their
// surfaces, the normal from b towards a and the surface distance (negative inside).
struct Meeting {
    btVector3 point;
    btVector3 normal;
    btScalar distance = 0;
};
// Whether a shape has a closed form in Meet: spheres, capsules and boxes.
bool HasClosedForm(const btCollisionShape* shape);
// Two shapes with closed forms at their poses: how they meet, nothing while they are apart.
std::optional<Meeting> Meet(const btCollisionShape* a, const btTransform& poseA, const btCollisionShape* b,
                            const btTransform& poseB);

// Makes the contact algorithm of sphere/box and capsule/box pairs. `general` is the dispatcher's
// usual convex algorithm, which takes the deep cases (a core inside the box); set it before
// registering this with the dispatcher.
struct RoundBoxCreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* general = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override;
};

}  // namespace engine::shapes
