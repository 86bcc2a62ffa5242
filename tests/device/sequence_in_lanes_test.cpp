// Short complex transforms whose work-items each hold one whole sequence as vectors of consecutive
// positions (on by default on a CPU device), and the same systems with the form off, against FFTW
// in both directions: every length the form takes, in vectors of four and of eight positions (and
// the lengths of at most eight points, several sequences to a vector),
// batches that fill the last work-group and batches that do not (down to one sequence), with and
// without the inverse normalisation, 2-D and 3-D systems whose first axis takes the form, each
// precision. The plan must say which form ran, so a case cannot pass on other kernels by accident.
// One kernel's text shows that its accesses are whole aligned vectors and that it has no barrier;
// an image of these kernels is refused by an application that plans without the form.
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

struct InLanesCase {
    DeviceSystem system;
    int64_t choice;     // sequenceInLanes
    int64_t normalize;  // normalizeInverse
    int64_t lanes;      // positions per vector the plan must show (0: another form)
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const InLanesCase kCases[] = {
    {{1, {16}, 1000, S}, 1, 1, 4},       {{1, {32}, 77, S}, 1, 1, 4},       {{1, {64}, 1024, S}, 1, 1, 8},
    {{1, {128}, 333, S}, 1, 1, 8},       {{1, {16}, 1, S}, 1, 0, 4},        {{1, {128}, 16, S}, 1, 0, 8},
    {{1, {16}, 129, D}, 1, 1, 4},        {{1, {32}, 64, D}, 1, 0, 4},       {{1, {64}, 77, D}, 1, 1, 8},
    {{1, {128}, 31, D}, 1, 1, 8},        {{1, {32}, 50, DC}, 1, 1, 4},      {{1, {128}, 9, DC}, 1, 0, 8},
    {{2, {64, 5}, 3, S}, 1, 1, 8},       {{2, {16, 12}, 2, D}, 1, 1, 4},    {{3, {32, 3, 5}, 2, S}, 1, 1, 4},
    {{1, {64}, 1000, S}, -1, 1, 0},      {{1, {128}, 31, D}, -1, 1, 0},
    // Sequences of up to eight points, whole in one vector of eight positions: one to a vector
    // (8), two (4), four (2); groups of 64 vectors, so 100 and 130 sequences end in a partial
    // group; a count that does not fill whole vectors keeps the usual kernels.
    {{1, {8}, 100, S}, 1, 1, 8},         {{1, {8}, 1, S}, 1, 0, 8},         {{1, {4}, 130, S}, 1, 1, 8},
    {{1, {2}, 1000, S}, 1, 0, 8},        {{1, {8}, 77, D}, 1, 0, 8},        {{1, {4}, 64, D}, 1, 1, 8},
    {{1, {2}, 132, D}, 1, 1, 8},         {{1, {8}, 9, DC}, 1, 1, 8},        {{1, {4}, 300, DC}, 1, 0, 8},
    {{1, {2}, 20, DC}, 1, 1, 8},         {{2, {8, 5}, 3, S}, 1, 1, 8},      {{2, {4, 6}, 2, D}, 1, 1, 8},
    {{3, {2, 4, 3}, 2, S}, 1, 1, 8},     {{1, {4}, 7, S}, 1, 1, 0},         {{1, {8}, 100, D}, -1, 1, 0},
};

void PrintTo(const InLanesCase& c, std::ostream* os) {
    *os << describe(c.system) << " choice " << c.choice << " normalize " << c.normalize;
}

class SequenceInLanes : public ::testing::TestWithParam<InLanesCase> {};

TEST_P(SequenceInLanes, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const InLanesCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) {
        cfg.sequenceInLanes = c.choice;
        cfg.normalizeInverse = c.normalize;
    });
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.sequenceInLanes, c.lanes) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<InLanesCase>& info) {
    const InLanesCase& c = info.param;
    return testName(describe(c.system) + (c.choice > 0 ? "_lanes" : "_off") + (c.normalize ? "_normalized" : ""));
}

INSTANTIATE_TEST_SUITE_P(Systems, SequenceInLanes, ::testing::ValuesIn(kCases), caseName);

class SequenceInLanesText : public DeviceAppTest {
protected:
    // The forward kernel's text of a single-precision 1-D system in the form, or "" if creation failed.
    std::string forwardText(uint64_t length, uint64_t count) {
        DeviceSystem s{1, {length}, count, Storage::Single};
        if (!buffer.create(context, length * count * 8, s.storage)) return "";
        TransformConfig c = baseConfig(s, &device, &context, &buffer);
        c.sequenceInLanes = 1;
        c.printKernelSource = 1;
        if (createTransformApp(&app, c) != kResultSuccess) return "";
        return app.forwardPlan->uploads[0][0].state.code;
    }

    // Whole vectors in registers: no barrier, no element-wise vector load.
    static void expectNoBarrierNorVload(const std::string& text) {
        EXPECT_EQ(text.find("barrier("), std::string::npos) << text;
        EXPECT_EQ(text.find("vload"), std::string::npos) << text;
    }

    DeviceBuffer buffer;
};

// 64 points in vectors of eight, 20 sequences: the second group of 16 items holds only four.
TEST_F(SequenceInLanesText, WholeVectorsAndNoBarrier) {
    const std::string text = forwardText(64, 20);
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> fragments = {
        "reqd_work_group_size(1, 16, 1)", "inoutID_y = shiftY + get_local_id(1);", "if (inoutID_y < 20) {",
        "convert_float8(*(__global const float8*)(inputs + inoutID + 0));",
        "shuffle2(laneA, laneB, (uint8)(0, 2, 4, 6, 8, 10, 12, 14));",
        "*(__global float8*)(outputs + inoutID + 0 + 0) = convert_float8(shuffle2(",
    };
    expectInOrder(text, fragments);
    expectNoBarrierNorVload(text);
}

// Four points, 130 sequences: two to a vector of 16 reals, 65 vectors, so the second group of 64
// items holds one. The vector is read and written once, whole, and every stage is a shuffle.
TEST_F(SequenceInLanesText, SequencesOfFourShareOneVector) {
    const std::string text = forwardText(4, 130);
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> fragments = {
        "reqd_work_group_size(1, 64, 1)", "inoutID_y = shiftY + get_local_id(1);", "if (inoutID_y < 65) {",
        "seq = convert_float16(*(__global const float16*)(inputs + inoutID));",
        "shuffle(seq, (uint16)(4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11)));",
        "seq = shuffle(seq, (uint16)(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));",
        "*(__global float16*)(outputs + inoutID) = convert_float16(seq);",
    };
    expectInOrder(text, fragments);
    expectNoBarrierNorVload(text);
}

TEST_F(SequenceInLanesText, ImageOfTheFormIsRefusedWithoutIt) {
    DeviceSystem s{1, {32}, 40, Storage::Single};
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, 32 * 40 * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.sequenceInLanes = 1;
    c.saveImage = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    std::vector<uint8_t> image(static_cast<const uint8_t*>(app.imageData),
                               static_cast<const uint8_t*>(app.imageData) + app.imageBytes);
    destroyTransformApp(&app);
    c.saveImage = 0;
    c.loadImage = 1;
    c.imageData = image.data();
    c.imageSize = image.size();
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    destroyTransformApp(&app);
    c.sequenceInLanes = -1;
    EXPECT_EQ(createTransformApp(&app, c), kResultImageInvalid);
}

}  // namespace
