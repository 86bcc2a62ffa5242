// Complex one-kernel transforms whose stages run as vector lanes (on by default on a CPU device)
// and with the usual stages, against FFTW in both directions: every power-of-two length from 256
// to 4096 and a few longer ones (stages whose sub-transforms are shorter than the lanes, and
// stages of every radix the plans choose), each lane count, odd batch counts, 2-D and 3-D systems
// whose first axis takes the lanes (the other axes keep their kernels), each precision, and
// 65536 single, whose two planes fill 1 MiB of local memory and do not fit 512 KiB. The plan must
// say which form ran, so a case cannot pass on the usual kernels by accident.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct LaneCase {
    DeviceSystem system;
    int64_t lanes;             // laneVectorWidth; -1 the usual stages
    uint64_t localMemory = 0;  // 0: the device's
    bool taken = true;         // whether the lanes fit, so that the kernel takes them
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const LaneCase kCases[] = {
    {{1, {256}, 64, S}, 8},        {{1, {512}, 33, S}, 8},       {{1, {1024}, 20, S}, 8},
    {{1, {2048}, 9, S}, 8},        {{1, {4096}, 5, S}, 8},       {{1, {256}, 64, S}, 4},
    {{1, {1024}, 7, S}, 2},        {{1, {4096}, 3, S}, 4},       {{1, {256}, 31, D}, 4},
    {{1, {1024}, 9, D}, 4},        {{1, {4096}, 3, D}, 2},       {{1, {2048}, 5, D}, 8},
    {{1, {512}, 17, DC}, 4},       {{1, {4096}, 2, DC}, 4},      {{2, {256, 12}, 3, S}, 8},
    {{2, {1024, 5}, 2, D}, 4},     {{3, {512, 3, 5}, 2, S}, 8},  {{1, {1024}, 20, S}, -1},
    {{1, {4096}, 3, D}, -1},      {{1, {16384}, 2, S}, 8},      {{1, {8192}, 2, D}, 8},
    {{1, {8192}, 3, DC}, 8},
    // Two planes of 65536 points fill 1 MiB exactly; in 512 KiB the axis keeps the usual kernel.
    {{1, {65536}, 2, S}, 8, 1 << 20},  {{1, {65536}, 1, S}, 8, 1 << 19, false},
};

void PrintTo(const LaneCase& c, std::ostream* os) {
    *os << describe(c.system) << " lanes " << c.lanes << " local " << c.localMemory;
}

class LaneVectors : public ::testing::TestWithParam<LaneCase> {};

TEST_P(LaneVectors, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const LaneCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.laneVectorWidth = c.lanes;
        cfg.localMemorySize = c.localMemory;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], 1u) << describe(c.system);
    EXPECT_EQ(e.laneVectors, c.lanes > 0 && c.taken ? c.lanes : 0) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<LaneCase>& info) {
    std::string name = describe(info.param.system) + "_lanes" + std::to_string(info.param.lanes);
    if (info.param.localMemory != 0) name += "_local" + std::to_string(info.param.localMemory);
    return testName(name);
}

INSTANTIATE_TEST_SUITE_P(Systems, LaneVectors, ::testing::ValuesIn(kCases), caseName);

}  // namespace
