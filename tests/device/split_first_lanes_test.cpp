// The first kernel of complex axes 0 split over two and three kernels with its stages as vector
// lanes within each sequence and a transposed write across the group's sequences, against FFTW
// in both directions: single, double and double compute, two and three kernels, eight lanes and
// the four that a first kernel of 4096 points in double fits in, a 2-D system, and the same
// system with the form off. Each case fixes the local memory, so the split is the
// same on every device, and says whether the first kernel takes the form, so a case cannot pass
// on the usual kernel by accident.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct SplitFirstCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes the split
    int64_t form;          // splitFirstLanes
    uint64_t kernels;      // kernels of axis 0
    int64_t lanes;         // lanes of the first kernel (0: the usual kernel)
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const SplitFirstCase kCases[] = {
    {{1, {8192}, 3, S}, 32768, 1, 2, 8},       {{1, {16384}, 2, S}, 65536, 1, 2, 8},
    {{1, {32768}, 2, D}, 524288, 1, 2, 8},     {{1, {32768}, 2, DC}, 524288, 1, 2, 8},
    {{1, {524288}, 1, S}, 1048576, 1, 3, 8},   {{1, {262144}, 1, D}, 262144, 1, 3, 8},
    {{1, {1048576}, 1, S}, 1048576, 1, 3, 8},  {{2, {16384, 3}, 1, S}, 65536, 1, 2, 8},
    {{1, {262144}, 1, D}, 1048576, 1, 3, 4},   {{1, {16384}, 2, S}, 65536, -1, 2, 0},
};

void PrintTo(const SplitFirstCase& c, std::ostream* os) {
    *os << describe(c.system) << " local " << c.localMemory << " form " << c.form;
}

class SplitFirstLanes : public ::testing::TestWithParam<SplitFirstCase> {};

TEST_P(SplitFirstLanes, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const SplitFirstCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.localMemorySize = c.localMemory;
        cfg.splitFirstLanes = c.form;
        cfg.laneVectorWidth = 8;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], c.kernels) << describe(c.system);
    EXPECT_EQ(e.laneVectors, c.lanes) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<SplitFirstCase>& info) {
    const SplitFirstCase& c = info.param;
    return testName(describe(c.system) + "_local_" + std::to_string(c.localMemory) +
                    (c.form > 0 ? std::string("_on") : std::string("_off")));
}

INSTANTIATE_TEST_SUITE_P(Systems, SplitFirstLanes, ::testing::ValuesIn(kCases), caseName);

}  // namespace
