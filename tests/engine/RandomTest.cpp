/*
 * Checks the random source in two ways: exact values pinned for a given seed or state, and bounds
 * on averages over thousands of draws. Seeds and states are fixed, so even the statistical checks
 * give the same result on each run, and their tolerances only have to fit the expected spread. The
 * tests draw from a RandomSource of their own; only the last one also uses the shared Random
 * stream, which it seeds first.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Pinned outputs: a changed generator or seeding would silently change every seeded match.
TEST(RandomTest, SeedGivesTheSameSequenceEverywhere) {
    RandomSource a(42);
    EXPECT_EQ(a.Next(), 0x69e85a2au);
    EXPECT_EQ(a.Next(), 0xf843fad0u);
    EXPECT_EQ(a.Next(), 0x0105185fu);
    EXPECT_EQ(a.Next(), 0x8a1f1ea6u);

    // The draws match the raw outputs above scaled by the span: 0x69e85a2a / 2^32 is about 0.41,
    // which times 10 gives 4, and 0xf843fad0 gives 9.
    RandomSource b(42);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(b.Range(0, 10));
    EXPECT_EQ(draws, (std::vector<int>{4, 9, 0, 5, 6, 5, 6, 5}));

    RandomSource zero(0);
    EXPECT_EQ(zero.Next(), 0xdec9045du);
}

TEST(RandomTest, IntegerRangeExcludesTheUpperEnd) {
    RandomSource r(7);
    struct Case {
        int min, max;
    };
    for (const Case c : {Case{0, 3}, Case{-5, -2}, Case{10, 11}, Case{-2, 2}}) {
        // Four counters are enough because the widest case, -2 to 2, spans four values.
        std::array<int, 4> seen{};
        for (int i = 0; i < 4000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[static_cast<std::size_t>(v - c.min)];
        }
        for (int k = 0; k < c.max - c.min; ++k) EXPECT_GT(seen[static_cast<std::size_t>(k)], 0) << c.min + k;
    }
    // An empty or reversed range returns min instead of failing.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        const int v = r.Range(INT_MIN, INT_MAX);  // the widest span must not overflow
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, IntegerRangeIsEven) {
    // Over a span of 1.5e9, a modulo draw would hit [0, 2^32 - 3e9) three times as often as the rest:
    // 90.4% of draws below that mark instead of 86.3%.
    RandomSource r(99);
    constexpr int kSpan = 1'500'000'000;
    constexpr long long kMark = 4'294'967'296LL - 2LL * kSpan;
    int below = 0;
    for (int i = 0; i < 30000; ++i) below += r.Range(0, kSpan) < kMark;
    // The expected share is 1294967296 / 1500000000, about 0.863. Its standard error over 30000
    // draws is about 0.002, so 0.01 allows for chance but not for the modulo result.
    EXPECT_NEAR(below / 30000.0, static_cast<double>(kMark) / kSpan, 0.01);

    std::array<int, 6> faces{};
    for (int i = 0; i < 60000; ++i) ++faces[static_cast<std::size_t>(r.Range(0, 6))];
    for (int f : faces) EXPECT_NEAR(f, 10000, 400);
}

TEST(RandomTest, FloatRangeStaysBetweenItsEnds) {
    RandomSource r(3);
    struct Case {
        float min, max;
    };
    // The width from -big to big is twice the largest float, so a draw that computed max - min in
    // float would give infinity.
    const float big = std::numeric_limits<float>::max();
    for (const Case c : {Case{0.1f, 0.7f}, Case{-1, 1}, Case{2, -3}, Case{4, 4}, Case{-big, big}}) {
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        double sum = 0;
        for (int i = 0; i < 20000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // The tolerance scales with the width; the added 1e-6 keeps it above zero for the case 4
        // to 4, whose width is 0.
        EXPECT_NEAR(sum / 20000, (static_cast<double>(lo) + hi) / 2,
                    (static_cast<double>(hi) - lo) * 0.02 + 1e-6);
    }
}

// A state whose next raw output is `bits`: the output is rotl(s[1] * 5, 7) * 9, so s[1] undoes that.
RandomSource::State StateGiving(std::uint32_t bits) {
    const std::uint32_t unscaled = bits * 0x38E38E39u;  // times 9's inverse modulo 2^32
    const std::uint32_t unrotated = (unscaled >> 7) | (unscaled << 25);
    // The 1 in s[0] keeps the state from being all zeros when bits is 0, since SetState doesn't
    // keep an all-zero state.
    return {1, unrotated * 0xCCCCCCCDu, 0, 0};  // times 5's inverse
}

TEST(RandomTest, BothEndsAreReachable) {
    RandomSource r;
    r.SetState(StateGiving(0));
    EXPECT_EQ(r.value(), 0.0f);
    r.SetState(StateGiving(0xFFFFFFFFu));
    EXPECT_EQ(r.value(), 1.0f);
    r.SetState(StateGiving(0));
    EXPECT_EQ(r.Range(0.1f, 0.7f), 0.1f);
    r.SetState(StateGiving(0xFFFFFF00u));
    EXPECT_EQ(r.Range(0.1f, 0.7f), 0.7f);
    // The top raw output must still stay under the excluded end: 0xFFFFFFFF * 10 / 2^32 is just
    // below 10, so it truncates to 9.
    r.SetState(StateGiving(0xFFFFFFFFu));
    EXPECT_EQ(r.Range(0, 10), 9);
}

TEST(RandomTest, ShapesHaveTheirLengths) {
    RandomSource r(11);
    double cx = 0, sx = 0, ox = 0;
    int outerHalfCircle = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vector2 c = r.insideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
        outerHalfCircle += c.x * c.x + c.y * c.y > 0.5f;  // uniform over area: half lies beyond r = 0.707
        cx += c.x;
        const Vector3 s = r.insideUnitSphere();
        ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
        sx += s.z;
        const Vector3 o = r.onUnitSphere();
        ASSERT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z, 1.0f, 1e-5f);
        ox += o.y;
        const Quaternion q = r.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(cx / 20000, 0, 0.02);
    EXPECT_NEAR(sx / 20000, 0, 0.02);
    EXPECT_NEAR(ox / 20000, 0, 0.02);
    EXPECT_NEAR(outerHalfCircle / 20000.0, 0.5, 0.02);
}

TEST(RandomTest, StreamsAreIndependentAndStatesReplay) {
    Random::InitState(5);
    const int first = Random::Range(0, 1000);
    Random::InitState(5);
    RandomSource own(5);
    for (int i = 0; i < 10; ++i) own.Next();  // a private stream doesn't move the shared one
    EXPECT_EQ(Random::Range(0, 1000), first);

    const RandomSource::State saved = Random::state();
    const float a = Random::value();
    const Vector3 b = Random::onUnitSphere();
    Random::SetState(saved);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::onUnitSphere().x, b.x);

    RandomSource stuck;
    stuck.SetState({0, 0, 0, 0});  // would repeat 0 for ever
    // The OR is zero only if all three draws are zero, so a single legitimate 0 doesn't fail the
    // test.
    EXPECT_NE(stuck.Next() | stuck.Next() | stuck.Next(), 0u);
}

}  // namespace
}  // namespace engine
