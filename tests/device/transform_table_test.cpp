// Device results against FFTW: a table of systems, forward and inverse, each within the bound
// kErrorFactor * eps * sqrt(log2 N) of the relative L2 error (common/error_bound.h).
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"

namespace {

struct TableCase {
    DeviceSystem system;
    bool normalize;
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;

// Every radix alone and in combination, short lengths that one thread handles and longer ones
// that several threads share, batched and not; then 2-D to 4-D systems with mixed lengths. More
// systems of the same paths run in transform_sweep_long.cpp.
const TableCase kCases[] = {
    {{1, {2}, 1, S}, false}, {{1, {3}, 1, S}, false}, {{1, {4}, 5, S}, true},
    {{1, {5}, 1, S}, false}, {{1, {6}, 3, S}, false}, {{1, {7}, 1, S}, true},
    {{1, {8}, 1, S}, false}, {{1, {9}, 2, S}, false}, {{1, {10}, 1, S}, false},
    {{1, {11}, 1, S}, true}, {{1, {12}, 4, S}, false}, {{1, {13}, 1, S}, false},
    {{1, {14}, 1, S}, false}, {{1, {15}, 1, S}, true}, {{1, {16}, 1, S}, false},
    {{1, {32}, 3, S}, false}, {{1, {64}, 1, S}, false}, {{1, {243}, 1, S}, false},
    {{1, {625}, 1, S}, true}, {{1, {121}, 1, S}, false}, {{1, {210}, 1, S}, false},
    {{1, {2310}, 1, S}, false}, {{1, {1000}, 3, S}, true}, {{1, {4096}, 1, S}, false},
    {{1, {4095}, 1, S}, false}, {{1, {96}, 7, D}, false}, {{1, {1001}, 1, D}, false},
    {{1, {384}, 3, DC}, false},
    {{2, {8, 3}, 1, S}, false}, {{2, {5, 64}, 1, S}, false}, {{2, {100, 12}, 1, D}, false},
    {{3, {16, 9, 5}, 1, S}, false}, {{4, {3, 4, 5, 7}, 2, D}, true},
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << describe(c.system) << (c.normalize ? " normalized" : "");
}

class TransformTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(TransformTable, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const TableCase& c = GetParam();
    RoundErrors e = c.normalize ? runRound(c.system, [](TransformConfig& cfg) { cfg.normalizeInverse = 1; })
                                : runRound(c.system);
    expectRoundWithinBound(c.system, e);
}

std::string caseName(const ::testing::TestParamInfo<TableCase>& info) {
    return testName(describe(info.param.system) + (info.param.normalize ? " normalized" : ""));
}

INSTANTIATE_TEST_SUITE_P(Systems, TransformTable, ::testing::ValuesIn(kCases), caseName);

// Prints the largest error per storage after all tests of the program ran.
class ErrorSummary : public ::testing::Environment {
public:
    void TearDown() override {
        printf("largest relative L2 error: single %.3e, double %.3e, double compute %.3e\n",
               largestNotedError(S), largestNotedError(D), largestNotedError(DC));
    }
};
const auto* const kSummary = ::testing::AddGlobalTestEnvironment(new ErrorSummary);

}  // namespace
