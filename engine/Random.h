// Seedable random numbers with the usual engine semantics. The generator (xoshiro128**, seeded through
// splitmix64) and every derived draw use only integer and correctly rounded float operations, so one
// seed gives the same sequence on every machine and library.
//
// Random:: is the process-wide stream the World seeds; code that wants a stream of its own (so its
// draws don't shift everybody else's) holds a RandomSource.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class RandomSource {
public:
    using State = std::array<std::uint32_t, 4>;

    explicit RandomSource(std::uint64_t seed = 0) { InitState(seed); }
    void InitState(std::uint64_t seed);
    // The whole generator state, to snapshot and restore a stream.
    State state() const { return s_; }
    void SetState(const State& state);

    // A whole number in [min, maxExclusive); min when maxExclusive <= min. Unbiased.
    int Range(int min, int maxExclusive);
    // A number between min and max, both ends included (either may be the larger).
    float Range(float min, float maxInclusive);
    // A number in [0, 1], both ends included.
    float value();
    // A point inside or on the unit circle / sphere, uniformly spread.
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    // A point on the unit sphere (length 1), uniformly spread.
    Vector3 onUnitSphere();
    // A uniformly random rotation (unit quaternion).
    Quaternion rotation();

    // The next raw 32 bits.
    std::uint32_t Next();

private:
    float Signed();  // uniform in [-1, 1]

    State s_{};
};

namespace Random {

void InitState(std::uint64_t seed);
RandomSource::State state();
void SetState(const RandomSource::State& state);
int Range(int min, int maxExclusive);
float Range(float min, float maxInclusive);
float value();
Vector2 insideUnitCircle();
Vector3 insideUnitSphere();
Vector3 onUnitSphere();
Quaternion rotation();
// The process-wide stream itself.
RandomSource& Current();

}  // namespace Random
}  // namespace engine
