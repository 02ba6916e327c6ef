/*
 * Checks the engine's rotation, angle and step-towards helpers against results worked out by hand.
 */
#include "engine/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Compares axis by axis with an absolute tolerance, as rotated vectors carry rounding errors.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Math, PositiveYawTurnsForwardTowardsRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::AngleAxis(-90, Vector3::up()) * Vector3::forward(), Vector3::left());
}

TEST(Math, LookRotationAndEulerAgree) {
    Quaternion q = Quaternion::LookRotation(Vector3{1, 0, 1});
    ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.normalized());
    EXPECT_NEAR(q.eulerAngles().y, 45.0f, 1e-3f);
    Quaternion e = Quaternion::Euler(30, 200, 10);
    // Compares what the rotations do to a vector, because different Euler triples can describe the
    // same rotation.
    ExpectNear(Quaternion::Euler(e.eulerAngles()) * Vector3{0.3f, 0.5f, 1}, e * Vector3{0.3f, 0.5f, 1});
}

TEST(Math, AnglesTakeTheShorterArc) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // Half of the 20 degree arc is added to 350; the result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4});
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90, 1e-4f);
}
