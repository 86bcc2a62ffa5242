// The shared integer helpers at the edges where a naive formula wraps or
// where a quotient taken in double precision would round.
#include <gtest/gtest.h>

#include "core/integer_math.h"

using namespace spekt::internal;

namespace {

constexpr uint64_t kMax = ~uint64_t(0);

struct BinaryRow {
    uint64_t a, b, expected;
};

TEST(IntegerMath, CeilDivRoundsUpExactly) {
    const BinaryRow rows[] = {
        {0, 5, 0},
        {10, 5, 2},
        {11, 5, 3},
        {4, 0, 0},                           // no divisor: no count
        {kMax, 1, kMax},                     // a + b - 1 would wrap here
        {kMax, 2, uint64_t(1) << 63},
        {(uint64_t(1) << 60) + 1, uint64_t(1) << 30, (uint64_t(1) << 30) + 1},  // double rounds this to 2^30
        {3, kMax, 1},
    };
    for (const BinaryRow& r : rows) EXPECT_EQ(ceilDiv(r.a, r.b), r.expected) << r.a << " / " << r.b;
}

TEST(IntegerMath, SaturatingMulAndAddStopAtTheLargestValue) {
    const BinaryRow products[] = {
        {0, kMax, 0},
        {uint64_t(1) << 32, (uint64_t(1) << 32) - 1, kMax - (uint64_t(1) << 32) + 1},
        {uint64_t(1) << 32, uint64_t(1) << 32, kMax},
        {kMax, 2, kMax},
    };
    for (const BinaryRow& r : products) EXPECT_EQ(saturatingMul(r.a, r.b), r.expected) << r.a << " * " << r.b;
    const BinaryRow sums[] = {
        {kMax - 1, 1, kMax},
        {kMax, 1, kMax},
        {kMax - 5, 3, kMax - 2},
    };
    for (const BinaryRow& r : sums) EXPECT_EQ(saturatingAdd(r.a, r.b), r.expected) << r.a << " + " << r.b;
}

TEST(IntegerMath, SaturatingPowStopsAtTheLargestValue) {
    const BinaryRow rows[] = {
        {0, 0, 1},
        {0, 5, 0},
        {2, 63, uint64_t(1) << 63},
        {2, 64, kMax},
        {3, 40, 12157665459056928801ull},  // the largest power of 3 that fits
        {3, 41, kMax},
        {10, 19, 10000000000000000000ull},
        {10, 20, kMax},
        {1, 1000, 1},
    };
    for (const BinaryRow& r : rows) EXPECT_EQ(saturatingPow(r.a, r.b), r.expected) << r.a << " ^ " << r.b;
}

}  // namespace
