// The later kernels of complex axes 0 split over two and three kernels with several neighbouring
// sequences per work-item as vector lanes, against FFTW in both directions: each precision, four
// and eight lanes, two and three kernels, batches, a 2-D system, and the same system with the
// form off. Each case fixes the local memory, so the split is the same on every device, and says
// how many kernels take the form, so a case cannot pass on the usual kernels by accident.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct SplitLanesCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes the split
    int64_t lanes;         // splitSequenceLanes
    uint64_t kernels;      // kernels of axis 0
    uint64_t inLanes;      // of them with sequences as vector lanes
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const SplitLanesCase kCases[] = {
    {{1, {8192}, 3, S}, 16384, 8, 2, 1},       {{1, {8192}, 2, D}, 16384, 8, 2, 1},
    {{1, {8192}, 2, DC}, 16384, 8, 2, 1},      {{1, {8192}, 2, S}, 16384, 4, 2, 1},
    {{1, {8192}, 1, S}, 2048, 8, 3, 1},        {{1, {8192}, 2, D}, 2048, 4, 3, 1},
    {{1, {131072}, 2, S}, 1048576, 8, 2, 1},   {{1, {65536}, 2, D}, 1048576, 8, 2, 1},
    {{1, {1048576}, 1, S}, 1048576, 8, 3, 2},  {{2, {8192, 3}, 1, S}, 16384, 8, 2, 1},
    {{1, {8192}, 3, S}, 16384, -1, 2, 0},
};

void PrintTo(const SplitLanesCase& c, std::ostream* os) {
    *os << describe(c.system) << " local " << c.localMemory << " lanes " << c.lanes;
}

class SplitLanes : public ::testing::TestWithParam<SplitLanesCase> {};

TEST_P(SplitLanes, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const SplitLanesCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.localMemorySize = c.localMemory;
        cfg.splitSequenceLanes = c.lanes;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], c.kernels) << describe(c.system);
    EXPECT_EQ(e.splitLanes, c.inLanes) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<SplitLanesCase>& info) {
    const SplitLanesCase& c = info.param;
    return testName(describe(c.system) + "_local_" + std::to_string(c.localMemory) + "_lanes_" +
                    (c.lanes > 0 ? std::to_string(c.lanes) : std::string("off")));
}

INSTANTIATE_TEST_SUITE_P(Systems, SplitLanes, ::testing::ValuesIn(kCases), caseName);

}  // namespace
