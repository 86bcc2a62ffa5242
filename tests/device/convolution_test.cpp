// Convolutions in one dispatch against the direct circular convolution on the host (long
// double), one case of each path: matrix kernels over several components (full and symmetric,
// whose slots the public header documents), several kernels, batches, correlation,
// unit-magnitude products, real data and axes split over several kernels, in every storage.
// More sizes of the same paths run in convolution_long.cpp.
#include <gtest/gtest.h>

#include "convolution_harness.h"

namespace {

constexpr Storage S1 = Storage::Single;
constexpr Storage S2 = Storage::Double;

const ConvolutionCase kCases[] = {
    {"Line64", 1, {64, 1, 1}, 1, 1, 1, 1, false, false, false, false, S1, 0},
    {"Line60Batch3Double", 1, {60, 1, 1}, 1, 1, 1, 3, false, false, false, false, S2, 0},
    {"Line48Matrix2UnitMagnitude", 1, {48, 1, 1}, 2, 1, 1, 1, false, true, false, false, S1, 0},
    {"Plane16x8Matrix3", 2, {16, 8, 1}, 3, 1, 1, 1, false, false, false, false, S1, 0},
    {"Plane8x12Symmetric3Double", 2, {8, 12, 1}, 3, 1, 1, 1, false, false, true, false, S2, 0},
    {"Plane32x16Correlation", 2, {32, 16, 1}, 1, 1, 1, 1, true, false, false, false, S1, 0},
    {"Volume8x4x6Kernels2Components2", 3, {8, 4, 6}, 1, 2, 2, 1, false, false, false, false, S1, 0},
    {"Volume4x6x8Matrix2Double", 3, {4, 6, 8}, 2, 1, 1, 1, true, false, false, false, S2, 0},
    {"Plane16x8Real", 2, {16, 8, 1}, 1, 1, 1, 1, false, false, false, true, S1, 0},
    {"Line128Kernels2Matrix2", 1, {128, 1, 1}, 2, 1, 2, 1, false, false, false, false, S1, 0},
    {"Line2048SplitAxisKernels2", 1, {2048, 1, 1}, 1, 1, 2, 1, false, false, false, false, S1, 2048},
    {"Plane4x512SplitAxisMatrix2", 2, {4, 512, 1}, 2, 1, 1, 1, false, false, false, false, S1, 2048},
    {"Plane8x8Matrix2DoubleCompute", 2, {8, 8, 1}, 2, 1, 1, 1, false, false, false, false, Storage::DoubleCompute, 0},
    {"Line64Half", 1, {64, 1, 1}, 1, 1, 1, 1, false, false, false, false, Storage::Half, 0},
};

class Convolution : public ::testing::TestWithParam<ConvolutionCase> {};

TEST_P(Convolution, MatchesDirectConvolution) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesDirectConvolution(GetParam());
}

// Spectra of 1 on the diagonal of a 3 x 3 matrix, written directly: the convolution returns the
// input of every component, times the points without normalizeInverse.
class ConvolutionIdentity : public ::testing::TestWithParam<bool> {};

TEST_P(ConvolutionIdentity, ReturnsTheInput) {
    SPEKT_REQUIRE_DEVICE(env);
    const bool normalized = GetParam();
    const ConvolutionCase c = {"Plane24x16Identity3", 2, {24, 16, 1}, 3, 1, 1, 1, false, false, false, false, S1, 0};
    cl_command_queue queue = env->queue;
    DeviceBuffer data, kernel;
    ASSERT_TRUE(data.create(env->context, 3 * blockElements(c) * 8, S1));
    ASSERT_TRUE(kernel.create(env->context, 9 * blockElements(c) * 8, S1));
    std::vector<Complex> spectra(9 * blockElements(c));
    for (uint64_t j = 0; j < 3; j++)
        for (uint64_t p = 0; p < blockElements(c); p++) spectra[documentedSlot(j, j, 3, false) * blockElements(c) + p] = 1;
    kernel.write(queue, spectra);
    std::vector<Complex> input = randomSignal(3 * blockElements(c), 5);
    data.write(queue, input);
    TransformConfig config = systemConfig(c, env, &data);
    config.normalizeInverse = normalized;
    config.convolution = 1;
    config.convolutionComponents = 3;
    config.kernelBuffer = &kernel.mem;
    config.kernelBufferSizes = &kernel.bytes;
    TransformApp app{};
    ASSERT_EQ(createTransformApp(&app, config), kResultSuccess);
    DispatchArgs args{};
    args.queue = &queue;
    ResultCode dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    destroyTransformApp(&app);
    ASSERT_EQ(dispatched, kResultSuccess);
    std::vector<Complex> expected = input;
    if (!normalized)
        for (Complex& v : expected) v *= static_cast<double>(gridOf(c).points());
    EXPECT_LE(relativeL2(data.read(queue, input.size()), expected),
              transformErrorBound(StoredPrecision::Single, gridOf(c).points()));
}

INSTANTIATE_TEST_SUITE_P(Normalisation, ConvolutionIdentity, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Normalized" : "Unnormalized");
                         });

INSTANTIATE_TEST_SUITE_P(Systems, Convolution, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConvolutionCase>& info) { return std::string(info.param.name); });

}  // namespace
