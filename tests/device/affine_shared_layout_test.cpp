// Power-of-two complex axes on one kernel with their work-items in rows, shared memory in planes
// of parts and every access part by part (on by default on a CPU device), and the same systems on
// the kernels of the vendor plans, against FFTW in both directions: every such length from 256 to
// 8192, batches of one to a few sequences, 2-D and 3-D systems whose first axis takes the path
// and whose strided axes keep theirs, each precision.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct AffineCase {
    DeviceSystem system;
    int64_t choice;  // affineSharedLayout
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

const AffineCase kCases[] = {
    {{1, {256}, 7, S}, 1},        {{1, {256}, 3, D}, 1},         {{1, {512}, 5, S}, 1},
    {{1, {512}, 2, DC}, 1},       {{1, {1024}, 5, S}, 1},        {{1, {1024}, 3, D}, 1},
    {{1, {1024}, 3, DC}, 1},      {{1, {2048}, 3, S}, 1},        {{1, {2048}, 2, D}, 1},
    {{1, {4096}, 3, S}, 1},       {{1, {4096}, 2, D}, 1},        {{1, {4096}, 1, DC}, 1},
    {{1, {8192}, 2, S}, 1},       {{1, {8192}, 1, D}, 1},        {{2, {256, 5}, 3, S}, 1},
    {{2, {1024, 12}, 1, D}, 1},   {{2, {512, 256}, 1, S}, 1},    {{3, {256, 3, 6}, 2, S}, 1},
    {{3, {1024, 4, 3}, 1, DC}, 1}, {{3, {512, 2, 5}, 1, D}, 1},
    {{1, {256}, 7, S}, -1},       {{1, {1024}, 3, D}, -1},       {{1, {4096}, 1, DC}, -1},
    {{2, {512, 256}, 1, S}, -1},  {{3, {256, 3, 6}, 2, S}, -1},
};

void PrintTo(const AffineCase& c, std::ostream* os) { *os << describe(c.system) << " choice " << c.choice; }

class AffineSharedLayout : public ::testing::TestWithParam<AffineCase> {};

TEST_P(AffineSharedLayout, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const AffineCase& c = GetParam();
    int64_t choice = c.choice;
    RoundErrors e = runRound(c.system, [choice](TransformConfig& cfg) {
        cfg.affineSharedLayout = choice;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
}

std::string caseName(const ::testing::TestParamInfo<AffineCase>& info) {
    return testName(describe(info.param.system) + (info.param.choice > 0 ? "_rows" : "_vendor"));
}

INSTANTIATE_TEST_SUITE_P(Systems, AffineSharedLayout, ::testing::ValuesIn(kCases), caseName);

}  // namespace
