// Short complex transforms whose work-items each hold one whole sequence as vectors of consecutive
// positions (on by default on a CPU device), and the same systems with the form off, against FFTW
// in both directions: every length the form takes, in vectors of four and of eight positions,
// batches that fill the last work-group and batches that do not (down to one sequence), with and
// without the inverse normalisation, 2-D and 3-D systems whose first axis takes the form, each
// precision. The plan must say which form ran, so a case cannot pass on other kernels by accident.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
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
    std::string name = describe(c.system) + (c.choice > 0 ? "_lanes" : "_off") + (c.normalize ? "_normalized" : "");
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Systems, SequenceInLanes, ::testing::ValuesIn(kCases), caseName);

}  // namespace
