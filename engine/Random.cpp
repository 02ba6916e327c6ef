#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// 2^24 - 1: value() maps 24 random bits onto [0, 1] with both ends reachable.
constexpr float kValueSteps = 16777215.0f;

}  // namespace

void RandomSource::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    SetState({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
              static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)});
}

void RandomSource::SetState(const State& state) {
    s_ = state;
    // The all-zero state is the generator's one fixed point: it would return 0 for ever.
    if (s_[0] == 0 && s_[1] == 0 && s_[2] == 0 && s_[3] == 0) s_[0] = 1;
}

std::uint32_t RandomSource::Next() {
    const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int RandomSource::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift with rejection of the short last bucket: exact, no modulo bias.
    std::uint64_t m = std::uint64_t{Next()} * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = std::uint64_t{Next()} * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float RandomSource::value() {
    return static_cast<float>(Next() >> 8) / kValueSteps;
}

float RandomSource::Range(float min, float maxInclusive) {
    const float t = value();
    if (t >= 1.0f) return maxInclusive;
    // In double so a span as wide as the float range doesn't overflow, then kept between the ends
    // against rounding past them.
    const double r = static_cast<double>(min) + (static_cast<double>(maxInclusive) - min) * t;
    const auto [lo, hi] = std::minmax(min, maxInclusive);
    return std::clamp(static_cast<float>(r), lo, hi);
}

float RandomSource::Signed() {
    return value() * 2.0f - 1.0f;
}

// The shapes are drawn by rejection from the enclosing square, cube or 4-cube: only exact arithmetic,
// no sin or cos whose last bit differs between maths libraries.
Vector2 RandomSource::insideUnitCircle() {
    for (;;) {
        const Vector2 p{Signed(), Signed()};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vector3 RandomSource::insideUnitSphere() {
    for (;;) {
        const Vector3 p{Signed(), Signed(), Signed()};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Vector3 RandomSource::onUnitSphere() {
    for (;;) {
        const Vector3 p{Signed(), Signed(), Signed()};
        const float sq = p.x * p.x + p.y * p.y + p.z * p.z;
        if (sq <= 1.0f && sq > 1e-6f) {
            const float len = std::sqrt(sq);
            return {p.x / len, p.y / len, p.z / len};
        }
    }
}

Quaternion RandomSource::rotation() {
    for (;;) {
        const float x = Signed(), y = Signed(), z = Signed(), w = Signed();
        const float sq = x * x + y * y + z * z + w * w;
        if (sq <= 1.0f && sq > 1e-6f) {
            const float len = std::sqrt(sq);
            return {x / len, y / len, z / len, w / len};
        }
    }
}

namespace Random {

RandomSource& Current() {
    static RandomSource source;
    return source;
}

void InitState(std::uint64_t seed) {
    Current().InitState(seed);
}
RandomSource::State state() {
    return Current().state();
}
void SetState(const RandomSource::State& state) {
    Current().SetState(state);
}
int Range(int min, int maxExclusive) {
    return Current().Range(min, maxExclusive);
}
float Range(float min, float maxInclusive) {
    return Current().Range(min, maxInclusive);
}
float value() {
    return Current().value();
}
Vector2 insideUnitCircle() {
    return Current().insideUnitCircle();
}
Vector3 insideUnitSphere() {
    return Current().insideUnitSphere();
}
Vector3 onUnitSphere() {
    return Current().onUnitSphere();
}
Quaternion rotation() {
    return Current().rotation();
}

}  // namespace Random
}  // namespace engine
