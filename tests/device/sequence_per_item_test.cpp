// Short transforms held whole by one work-item or by a few items along the sequence, with their
// sequences moved straight between global memory and registers (on by default on a CPU device)
// and through shared memory (the vendor plans), against FFTW in both directions: batches that do
// and do not fill the last work-group, every short radix, 2-D systems whose first axis takes the
// path, each precision. More lengths and systems of the same paths run in
// transform_sweep_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct PerItemCase {
    DeviceSystem system;
    int64_t choice;  // sequencePerItemDirect
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const PerItemCase kCases[] = {
    {{1, {2}, 1000, S}, 1},     {{1, {3}, 129, S}, 1},      {{1, {4}, 1000, S}, 1},   {{1, {5}, 127, S}, 1},
    {{1, {7}, 300, S}, 1},      {{1, {8}, 1000, S}, 1},     {{1, {8}, 1024, S}, 1},   {{1, {9}, 333, S}, 1},
    {{1, {12}, 1000, S}, 1},    {{1, {16}, 1000, S}, 1},    {{1, {13}, 200, D}, 1},   {{1, {16}, 129, D}, 1},
    {{1, {6}, 500, DC}, 1},     {{2, {8, 3}, 5, S}, 1},     {{2, {4, 100}, 3, D}, 1}, {{1, {64}, 1000, S}, 1},
    {{1, {64}, 77, D}, 1},
    {{1, {8}, 1000, S}, -1},    {{1, {16}, 129, D}, -1},    {{2, {8, 3}, 5, S}, -1},  {{1, {64}, 1000, S}, -1},
};

void PrintTo(const PerItemCase& c, std::ostream* os) { *os << describe(c.system) << " choice " << c.choice; }

class SequencePerItem : public ::testing::TestWithParam<PerItemCase> {};

TEST_P(SequencePerItem, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const PerItemCase& c = GetParam();
    int64_t choice = c.choice;
    RoundErrors e = runRound(c.system, [choice](TransformConfig& cfg) {
        cfg.sequencePerItemDirect = choice;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
}

std::string caseName(const ::testing::TestParamInfo<PerItemCase>& info) {
    return testName(describe(info.param.system) + (info.param.choice > 0 ? "_direct" : "_shared"));
}

INSTANTIATE_TEST_SUITE_P(Systems, SequencePerItem, ::testing::ValuesIn(kCases), caseName);

}  // namespace
