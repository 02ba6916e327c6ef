// Vectors, quaternions and the scalar helpers the game uses, with the usual
// engine meaning: left-handed axes, +x right, +y up, +z forward; angles in
// degrees at the API; a positive yaw turns +z towards +x.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal positive float. Approximately uses it as the floor of its tolerance, so it
// is far too small to serve as a general comparison margin.
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) {
    // The upper bound is applied last, so if `lo` exceeds `hi` the result is `hi`. A NaN passes
    // through unchanged.
    return std::min(std::max(v, lo), hi);
}
inline int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// Interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    // Works for descending ranges too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75. An empty
    // range returns 0 instead of dividing by zero.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and lets callers compare for arrival exactly.
    // A negative maxDelta never passes this test and moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    // floor rounds towards minus infinity, so negatives wrap upwards: -30 with length 360 becomes
    // -30 + 360 = 330. The clamp catches rounding just outside the range, but a tiny negative t
    // can still round to `length` itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which becomes
    // -20. Exactly half a turn stays +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// Interpolates angles in degrees along the shorter arc.
inline float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Within reach, the target comes back as the caller wrote it. Otherwise the step runs towards
    // current + delta, which may leave [0, 360): from 350 to 10 by 5 it heads for 370 and returns
    // 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}
inline bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, about 0.001 for values near 1000. The
    // floor is needed around zero: with a relative tolerance alone, 0 would not equal 0 under the
    // strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
inline float Sign(float v) {
    // Zero counts as positive, so the result is never 0.
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline int RoundToInt(float v) {
    // In the default rounding mode halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both
    // give 2. The value must fit in an int, as in the two conversions below.
    return static_cast<int>(std::nearbyint(v));
}
inline int FloorToInt(float v) {
    // Floors before the cast because the cast alone truncates towards zero: -0.5 must give -1, not
    // 0.
    return static_cast<int>(std::floor(v));
}
inline int CeilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // Too short to have a reliable direction: the result is the zero vector, not a unit one,
        // and nothing is divided by zero.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector2&) const = default;

    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static Vector2 ClampMagnitude(Vector2 v, float max) {
        // Comparing squares avoids the root for vectors already short enough. {3, 4} held to 2 has
        // 25 > 4 and becomes {1.2, 1.6}.
        return v.sqrMagnitude() > max * max ? v.normalized() * max : v;
    }
};
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3&) const = default;

    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // The order of the operands sets the sign: up x forward is right, and forward x right is
        // up. LookRotation builds its axes on this.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float dist = d.magnitude();
        // The zero test matters when maxDelta is negative: without it, two equal points would
        // reach the division by dist.
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 from, Vector3 to) {
        // Neither direction needs unit length, since the product of both lengths is divided out.
        // If either is practically zero the angle is reported as 0.
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine of parallel vectors just past 1, where acos would return
        // NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Angle in degrees from `from` to `to` around `axis`, signed by the turn's direction.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        // The axis only decides the sign; the vectors are not projected onto its plane. Forward to
        // right around up has a cross product along +y, so it gives +90, matching positive yaw.
        return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
    }
    static Vector3 ClampMagnitude(Vector3 v, float max) {
        return v.sqrMagnitude() > max * max ? v.normalized() * max : v;
    }
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = onNormal.sqrMagnitude();
        // Dividing by the squared length lets onNormal have any length: {3, 4, 0} onto {2, 0, 0}
        // is 6 / 4 = 1.5 times it, {3, 0, 0}. A near-zero normal yields zero, so ProjectOnPlane
        // then returns v unchanged.
        return sq < 1e-12f ? Vector3{} : onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
};
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // The right-hand rotation acts first: (a * b) * v equals a * (b * v). The product is not
    // renormalized, so rounding error can build up over long chains.
    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Holds only for a unit quaternion; any other length distorts the vector. The doubled cross
    // product is kept in `t` because both terms need it.
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // Compares components, so q and -q differ here although they are the same rotation. Angle
    // treats them as equal.
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion normalized() const {
        float m = std::sqrt(Dot(*this, *this));
        return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    // Negating the vector part inverts the rotation only for a unit quaternion, as there is no
    // division by the squared length.
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.normalized();
        // A quaternion stores half the angle: 90 degrees around up gives about {0, 0.7071, 0,
        // 0.7071}, which turns +z to +x.
        float half = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }
    // Rotation by z, then x, then y degrees (world axes), as engine Euler angles are.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // The rightmost factor acts first, so the written order y, x, z applies z, then x, then y.
        // eulerAngles undoes exactly this order.
        return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
               AngleAxis(zDeg, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const {
        // Decompose q = Ry * Rx * Rz.
        float sinX = 2.0f * (w * x - y * z);
        float ex, ey, ez;
        // Looking almost straight up or down, yaw and roll turn around the same line and cannot be
        // told apart, so roll is set to 0 and yaw takes the whole turn. Pitches beyond about 89.2
        // degrees are reported as 90. The branch also keeps asin away from arguments that rounding
        // pushed past 1.
        if (std::fabs(sinX) >= 0.9999f) {
            ex = std::copysign(90.0f, sinX);
            ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Mathf::Rad2Deg;
            ez = 0.0f;
        } else {
            ex = std::asin(sinX) * Mathf::Rad2Deg;
            ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Mathf::Rad2Deg;
            ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Mathf::Rad2Deg;
        }
        // Brings negative angles into range, so a pitch of -30 reads 330. A tiny negative angle
        // can round to 360 inside Repeat, and that case is turned into 0.
        auto wrap = [](float a) {
            return Mathf::Repeat(a, 360.0f) >= 360.0f ? 0.0f : Mathf::Repeat(a, 360.0f);
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        // normalized() gives zero for a direction too short to use, and no rotation can be built
        // from that.
        if (f.sqrMagnitude() < 1e-12f) return identity();
        Vector3 r = Vector3::Cross(up, f);
        // `up` is parallel to the view direction or zero, so it defines no right axis. World up
        // stands in unless the direction is itself near vertical, where world right does.
        if (r.sqrMagnitude() < 1e-12f)
            r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f);
        // Needed because `up` may be neither unit length nor perpendicular to `f`. With r and f
        // unit and perpendicular, the next cross product is already unit length.
        r = r.normalized();
        Vector3 u = Vector3::Cross(f, r);
        // Columns r, u, f form the rotation matrix.
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch computes one component from a square root and divides by four times it. The
        // branches pick a component that is well away from zero, which keeps the divisions stable.
        // Looking along -z gives a trace of -1 and m11 = 1, so the y branch runs with s = 4 and
        // yields {0, 1, 0, 0}, half a turn around up.
        if (trace > 0.0f) {
            float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        Vector3 a = from.normalized(), b = to.normalized();
        float d = Vector3::Dot(a, b);
        // For opposite directions the cross product and 1 + d both vanish, leaving no axis. Any
        // perpendicular axis gives a valid half turn; up replaces right when `a` itself lies along
        // x.
        if (d < -0.999999f) {
            Vector3 axis = Vector3::Cross(Vector3::right(), a);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
            return AngleAxis(180.0f, axis);
        }
        Vector3 c = Vector3::Cross(a, b);
        // The cross product has length sin(angle) and w is 1 + cos(angle), which is the half-angle
        // quaternion up to scale, so normalizing suffices. Forward to right gives {0, 1, 0, 1}, 90
        // degrees around up. A zero input gives identity.
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
    }
    // Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b) {
        // The absolute value makes q and -q count as the same rotation, and the cap keeps acos in
        // its domain.
        float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
        // Differences below roughly 0.16 degrees read as exactly 0, which RotateTowards takes as
        // arrival.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        // Negating b leaves its rotation unchanged but puts it on the nearer side, so the blend
        // takes the shorter arc.
        if (d < 0.0f) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // Nearly equal rotations would make sin(theta) vanish in the division below. A straight
        // blend, normalized again, is practically the same over so small an arc.
        if (d > 0.9995f) {
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t}
                .normalized();
        }
        float theta = std::acos(d);
        float s = std::sin(theta);
        // The sine weights turn at a constant rate and keep unit inputs at unit length. At t = 0
        // they are 1 and 0, at t = 1 they are 0 and 1.
        float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Slerp(a, b, t); }
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        float angle = Angle(from, to);
        // Also guards the division below. Returning `to` removes the last small difference instead
        // of leaving it forever.
        if (angle == 0.0f) return to;
        // Turns the step into a share of the whole arc: 30 degrees out of 90 is t = 1/3. The cap
        // at 1 prevents overshoot.
        return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
    }
};

// Yaw in degrees of a direction on the ground plane (0 along +z, 90 along +x).
inline float YawOf(Vector3 dir) {
    // x comes first so that the angle is measured from +z towards +x. Height is ignored, the
    // result runs from -180 to 180, and a zero direction gives 0.
    return std::atan2(dir.x, dir.z) * Mathf::Rad2Deg;
}

// Frame-rate independent turn of a yaw towards a target along the shorter arc.
inline Quaternion YawTowards(Quaternion current, Vector3 dir, float t) {
    // Only the yaw is kept, so any pitch or roll in `current` is dropped. `t` is the share of the
    // remaining turn: from 350 towards +x at 0.5, the difference is 100 and the result 400, the
    // same heading as 40. A zero `dir` turns towards +z.
    float from = current.eulerAngles().y;
    return Quaternion::Euler(0.0f, Mathf::LerpAngle(from, YawOf(dir), t), 0.0f);
}

}  // namespace engine
