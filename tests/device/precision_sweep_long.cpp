// Every precision mode over every kind of axis against FFTW's quadruple-precision interface:
// radix lengths on one kernel and split over two and three, Rader primes, Bluestein lengths,
// 2-D and batched systems, half storage on split axes to 2^20 (also with half only at the
// ends), both directions, within the shared bound of the stored precision. The plan of a
// length differs between the modes (double-double takes Rader stages from 11 on and holds
// fewer elements per kernel), so the kernels and algorithms are not checked here; the default
// tests check them per mode. Prints the largest error of each mode at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/ocl_test_env.h"
#include "quad_harness.h"

namespace {

constexpr Storage X = Storage::Single;  // the precision flags are set by the mode

const PrecisionMode kModes[] = {PrecisionMode::Half, PrecisionMode::Single, PrecisionMode::DoubleCompute,
                                PrecisionMode::Double, PrecisionMode::DoubleDoubleCompute,
                                PrecisionMode::DoubleDouble};

// {system, local memory, normalize}
struct SweepSystem {
    DeviceSystem system;
    uint64_t localMemory;
    bool normalize;
};

const SweepSystem kSystems[] = {
    {{1, {4096}, 4, X}, 0, false},       {{1, {1000}, 2, X}, 0, true},
    {{1, {4096}, 1, X}, 16384, true},    {{1, {32768}, 1, X}, 4096, false},
    {{1, {3375}, 1, X}, 4096, false},    {{2, {64, 2048}, 1, X}, 8192, true},
    {{1, {23}, 3, X}, 0, false},         {{1, {31}, 2, X}, 0, true},
    {{1, {97}, 1, X}, 0, false},         {{1, {257 * 8}, 1, X}, 0, false},
    {{1, {67}, 2, X}, 0, true},          {{1, {4099}, 1, X}, 0, false},
    {{2, {12, 127}, 1, X}, 0, true},     {{3, {8, 10, 23}, 1, X}, 0, false},
};

std::vector<QuadCase> sweepCases() {
    std::vector<QuadCase> cases;
    for (PrecisionMode mode : kModes)
        for (const SweepSystem& s : kSystems) {
            QuadCase c{s.system, mode, s.normalize};
            c.localMemory = s.localMemory;
            cases.push_back(c);
        }
    // Half on long split axes, in place and with half only at the ends (a separate input is
    // not part of this harness, so one work group: a single long transform per kernel row is
    // not that; the ends are tested in place where the temporary buffer takes the widening).
    for (uint64_t p = 13; p <= 20; p++) {
        QuadCase c{{1, {uint64_t(1) << p}, 1, X}, PrecisionMode::Half, p % 2 == 0};
        c.localMemory = 32768;
        cases.push_back(c);
        c.halfMemoryOnly = true;
        cases.push_back(c);
    }
    return cases;
}

class PrecisionSweep : public ::testing::TestWithParam<QuadCase> {};

TEST_P(PrecisionSweep, MatchesQuadFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const QuadCase& c = GetParam();
    const QuadRound r = runQuadRound(c);
    ASSERT_EQ(r.created, kResultSuccess);
    ASSERT_EQ(r.dispatched, kResultSuccess);
    EXPECT_LE(r.forward, quadBound(c));
    EXPECT_LE(r.inverse, quadBound(c));
    noteQuadError(c.mode, std::max(r.forward, r.inverse));
}

INSTANTIATE_TEST_SUITE_P(Modes, PrecisionSweep, ::testing::ValuesIn(sweepCases()), quadParamName);

class PrecisionSummary : public ::testing::Environment {
public:
    void TearDown() override {
        for (PrecisionMode mode : kModes)
            printf("largest relative L2 error against quad FFTW, %s: %.3e\n", modeName(mode), largestQuadError(mode));
    }
};
const auto* const kSummary = ::testing::AddGlobalTestEnvironment(new PrecisionSummary);

}  // namespace
