// One-kernel complex transforms of lengths that are not powers of two, run with neighbouring
// sequences as the lanes of every vector (on by default on a CPU device), against FFTW in both
// directions: lengths whose stages take radices 3, 5, 7, 9, 12, 15 and, after the first stage, powers of two, lengths that
// leave a tail past the last whole block of lanes, batches that fill the last group and batches
// that do not, single, double and double compute, a 2-D system whose first axis takes the form,
// and local memories that halve the lanes. Every case sets the local memory, so the lanes it
// expects do not follow the machine's; the plan must show them, so a case cannot pass on other
// kernels by accident. One kernel's text shows the interleaved planes and the shared twiddles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "common/text_fragments.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "device_harness.h"

namespace {

struct AcrossCase {
    DeviceSystem system;
    int64_t choice;        // sequencesAcrossLanes
    uint64_t localMemory;  // localMemorySize
    int64_t lanes;         // lanes the plan must show (0: another form)
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr uint64_t kMiB = 1 << 20;

const AcrossCase kCases[] = {
    {{1, {81}, 20, S}, 8, kMiB, 8},         {{1, {243}, 16, S}, 8, kMiB, 8},
    {{1, {135}, 13, S}, 8, kMiB, 8},        {{1, {135}, 8, D}, 8, kMiB, 8},
    {{1, {2187}, 9, S}, 8, kMiB, 8},        {{1, {3125}, 3, S}, 8, kMiB, 8},
    {{1, {2401}, 5, S}, 8, kMiB, 8},        {{1, {1000}, 12, S}, 8, kMiB, 8},
    {{1, {6561}, 10, S}, 8, kMiB, 8},       {{1, {2187}, 9, D}, 8, kMiB, 8},
    {{1, {1000}, 3, D}, 8, kMiB, 8},        {{1, {2401}, 17, D}, 8, kMiB, 8},
    {{1, {6561}, 3, D}, 8, kMiB, 4},        {{1, {2187}, 7, DC}, 8, kMiB, 8},
    {{1, {243}, 5, DC}, 4, kMiB, 4},        {{1, {1000}, 6, S}, 8, 64 << 10, 4},
    {{1, {3125}, 3, D}, 8, 256 << 10, 2},   {{2, {243, 5}, 2, S}, 8, kMiB, 8},
    {{1, {384}, 11, S}, 8, kMiB, 8},        {{1, {384}, 3, DC}, 8, kMiB, 8},
    {{1, {768}, 5, D}, 8, kMiB, 8},         {{1, {2187}, 9, S}, -1, kMiB, 0},
};

void PrintTo(const AcrossCase& c, std::ostream* os) {
    *os << describe(c.system) << " choice " << c.choice << " local " << c.localMemory;
}

class SequencesAcrossLanes : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(SequencesAcrossLanes, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const AcrossCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.sequencesAcrossLanes = c.choice;
        cfg.localMemorySize = c.localMemory;
        cfg.twiddleTableMode = 1;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.sequencesAcrossLanes, c.lanes) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<AcrossCase>& info) {
    const AcrossCase& c = info.param;
    return testName(describe(c.system) + "_choice" + std::to_string(c.choice) + "_local" +
                    std::to_string(c.localMemory >> 10) + "k");
}

INSTANTIATE_TEST_SUITE_P(Systems, SequencesAcrossLanes, ::testing::ValuesIn(kCases), caseName);

class SequencesAcrossLanesText : public DeviceAppTest {};

// 243 points, 11 sequences in groups of eight: the last group reads its last sequence in the
// lanes of the missing ones and writes their blocks (the same values) there again, its tail only
// for its own; 243 = 30 blocks of eight and three more positions. Every unit of the read, the
// stages and the write is a call of one function written before the kernel, and every access of a
// block is one whole vector.
TEST_F(SequencesAcrossLanesText, InterleavedPlanesSharedTwiddlesGuardedWrites) {
    DeviceSystem s{1, {243}, 11, Storage::Single};
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, 243 * 11 * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.sequencesAcrossLanes = 8;
    c.localMemorySize = kMiB;
    c.twiddleTableMode = 1;
    c.printKernelSource = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    ASSERT_EQ(app.forwardPlan->uploads[0][0].state.sequencesAcrossLanes, 8);
    const std::string text = app.forwardPlan->uploads[0][0].state.code;
    const std::vector<std::string> fragments = {
        "typedef float16 laneWideIn __attribute__((aligned(8)));",
        "void laneReadBlock(__global const float2* inputs, __local float* lane0Re, __local float* lane0Im, ",
        "float16 laneMemory = *(__global const laneWideIn*)(inputs + laneRow0 + laneUnit * 8);", "shuffle2(",
        "*(__local float8*)(lane0Re + laneAt + 0) = v0r;", "float2 w1 = twiddleLUT[laneK + ",
        "*(__global laneWideOut*)(outputs + laneRow7 + laneUnit * 8) = ",
        "__local float lane0Re[1944] __attribute__((aligned(32)));",
        "laneRow7 = (min(shiftY + 7, (unsigned int)10)) * 243 + shiftZ;", "if (laneUnit < 30) {",
        "laneReadBlock(inputs, lane0Re, lane0Im, laneRow0, ",
        "laneAt = (min(shiftY + laneUnit % 8, (unsigned int)10)) * 243 + shiftZ + 240 + laneUnit / 8;",
        "lane0Re[laneUnit + 1920] = (float)inputs[laneAt].x;", "barrier(CLK_LOCAL_MEM_FENCE);",
        "laneStage1(twiddleLUT, lane1Re, lane1Im, lane0Re, lane0Im, laneUnit);",
        "laneRow7 = (min(shiftY + 7, (unsigned int)10)) * 243 + shiftZ;", "laneWriteBlock(outputs, ",
        "if (shiftY + laneUnit % 8 < 11) {",
    };
    expectInOrder(text, fragments);
}

}  // namespace
