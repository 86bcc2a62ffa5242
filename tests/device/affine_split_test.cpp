// Complex axes 0 split over two and three kernels whose work-items are neighbouring sequences,
// with shared memory in planes and every access part by part (on by default on a CPU device),
// and the same systems on the kernels of the vendor plans, against FFTW in both directions:
// the later kernels alone (a first kernel that is not in the strided layout), the first kernel
// in the strided layout with them, two and three kernels, batches, a 2-D system, each precision.
// Each case fixes the local memory, so the split is the same on every device, and says how many
// kernels take the form, so a case cannot pass on the usual kernels by accident.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct AffineSplitCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes the split
    int64_t choice;        // affineSharedLayout
    uint64_t kernels;      // kernels of axis 0
    uint64_t affine;       // of them with neighbouring sequences as the items
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const AffineSplitCase kCases[] = {
    {{1, {8192}, 3, S}, 16384, 1, 2, 2},          {{1, {8192}, 2, D}, 16384, 1, 2, 2},
    {{1, {8192}, 2, DC}, 16384, 1, 2, 2},         {{1, {8192}, 1, S}, 2048, 1, 3, 2},
    {{1, {8192}, 2, D}, 2048, 1, 3, 2},           {{1, {32768}, 5, S}, 65536, 1, 2, 2},
    {{1, {131072}, 2, S}, 1048576, 1, 2, 2},      {{1, {65536}, 3, D}, 1048576, 1, 2, 2},
    {{1, {1048576}, 1, S}, 1048576, 1, 3, 3},     {{2, {8192, 3}, 1, S}, 16384, 1, 2, 2},
    {{1, {8192}, 3, S}, 16384, -1, 2, 0},         {{1, {131072}, 2, D}, 1048576, -1, 2, 0},
};

void PrintTo(const AffineSplitCase& c, std::ostream* os) {
    *os << describe(c.system) << " local " << c.localMemory << " choice " << c.choice;
}

class AffineSplit : public ::testing::TestWithParam<AffineSplitCase> {};

TEST_P(AffineSplit, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const AffineSplitCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.localMemorySize = c.localMemory;
        cfg.affineSharedLayout = c.choice;
        cfg.splitSequenceLanes = -1;
        cfg.splitFirstLanes = -1;
        cfg.splitFirstGroupSequences = -1;  // the group of the first kernel as these cases were written for
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], c.kernels) << describe(c.system);
    EXPECT_EQ(e.affineStrided, c.affine) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<AffineSplitCase>& info) {
    const AffineSplitCase& c = info.param;
    return testName(describe(c.system) + "_local_" + std::to_string(c.localMemory) +
                    (c.choice > 0 ? "_sequences" : "_vendor"));
}

INSTANTIATE_TEST_SUITE_P(Systems, AffineSplit, ::testing::ValuesIn(kCases), caseName);

// The first kernel's neighbouring sequences per work-group (splitFirstGroupSequences): the CPU
// choice of four, two, and the 32 KiB rule, in each precision, on two and three kernels; each
// case says how many kernels took neighbouring sequences as items and how many the first one
// holds per group.
struct FirstGroupCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes the split
    int64_t choice;
    uint64_t kernels;
    uint64_t affine;
    uint64_t transforms;
};

const FirstGroupCase kFirstGroupCases[] = {
    {{1, {131072}, 1, S}, 1048576, 4, 2, 2, 4}, {{1, {65536}, 1, D}, 1048576, 4, 2, 2, 4},
    {{1, {131072}, 1, S}, 1048576, 2, 2, 2, 2}, {{1, {65536}, 1, D}, 1048576, 2, 2, 2, 2},
    {{1, {131072}, 1, S}, 1048576, -1, 2, 2, 8}, {{1, {8192}, 1, S}, 2048, 4, 3, 3, 4},
    {{1, {8192}, 2, D}, 2048, 4, 3, 3, 4},
};

void PrintTo(const FirstGroupCase& c, std::ostream* os) { *os << describe(c.system) << " choice " << c.choice; }

class AffineSplitFirstGroup : public ::testing::TestWithParam<FirstGroupCase> {};

TEST_P(AffineSplitFirstGroup, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const FirstGroupCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.localMemorySize = c.localMemory;
        cfg.affineSharedLayout = 1;
        cfg.splitSequenceLanes = -1;
        cfg.splitFirstLanes = -1;  // the first kernel in the affine layout whose group is tested
        cfg.splitFirstGroupSequences = c.choice;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], c.kernels) << describe(c.system);
    EXPECT_EQ(e.affineStrided, c.affine) << describe(c.system);
    EXPECT_EQ(e.firstGroupTransforms, c.transforms) << describe(c.system);
}

std::string firstGroupName(const ::testing::TestParamInfo<FirstGroupCase>& info) {
    const FirstGroupCase& c = info.param;
    return testName(describe(c.system) + "_local_" + std::to_string(c.localMemory) + "_sequences_" +
                    (c.choice > 0 ? std::to_string(c.choice) : "rule"));
}

INSTANTIATE_TEST_SUITE_P(Systems, AffineSplitFirstGroup, ::testing::ValuesIn(kFirstGroupCases), firstGroupName);

}  // namespace
