// Long convolution tests: more sizes of the paths the default table covers once (a second
// batched system, matrix kernels in double, a symmetric matrix of four components, real data
// with two kernels in 3-D, split axes of one and of two components).
#include <gtest/gtest.h>

#include "convolution_harness.h"

namespace {

constexpr Storage S1 = Storage::Single;
constexpr Storage S2 = Storage::Double;

const ConvolutionCase kCases[] = {
    {"Plane8x8Symmetric4", 2, {8, 8, 1}, 4, 1, 1, 1, false, false, true, false, S1, 0},
    {"Plane12x10Batch2", 2, {12, 10, 1}, 1, 1, 1, 2, false, false, false, false, S1, 0},
    {"Volume8x6x4RealKernels2", 3, {8, 6, 4}, 1, 1, 2, 1, false, false, false, true, S1, 0},
    {"Line1024SplitAxis", 1, {1024, 1, 1}, 1, 1, 1, 1, false, false, false, false, S1, 2048},
    {"Line4096SplitAxisMatrix2", 1, {4096, 1, 1}, 2, 1, 1, 1, false, false, false, false, S1, 512},
    {"Line256Matrix2", 1, {256, 1, 1}, 2, 1, 1, 1, false, false, false, false, S2, 0},
};

class ConvolutionLong : public ::testing::TestWithParam<ConvolutionCase> {};

TEST_P(ConvolutionLong, MatchesDirectConvolution) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesDirectConvolution(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, ConvolutionLong, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConvolutionCase>& info) { return std::string(info.param.name); });

}  // namespace
