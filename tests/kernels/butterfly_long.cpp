// Long sweep of the radix butterflies: every radix in float and double over
// several sub-transform lengths and positions within the sub-transform, each
// twiddle source and direction, against a long-double DFT on the device; and the float
// butterflies of the radices the default tests run only in double.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "butterfly_harness.h"
#include "common/ocl_test_env.h"

namespace {

const int64_t kSubLengths[] = {2, 3, 8, 13, 64};

std::vector<std::complex<long double>> sweepInputs(size_t count, uint64_t seed) {
    return butterflyInputs(count, 0xD1B54A32D192ED03ull ^ seed);
}

class ButterflySweep : public ::testing::TestWithParam<std::tuple<int64_t, int>> {};

TEST_P(ButterflySweep, EveryPositionAndSource) {
    SPEKT_REQUIRE_DEVICE(env);
    const int64_t radix = std::get<0>(GetParam());
    const int precision = std::get<1>(GetParam());
    for (int64_t S : kSubLengths) {
        std::vector<ButterflyBlock> blocks;
        for (int64_t s : {int64_t{0}, int64_t{1}, S - 1})
            for (int inverse : {0, 1})
                for (TwiddleSource source : {TwiddleSource::Computed, TwiddleSource::Table, TwiddleSource::SharedTable})
                    blocks.push_back({inverse, S, source, s});
        ButterflyKernel kernel = generateButterflyKernel(radix, precision, blocks);
        ASSERT_EQ(kernel.status, 0);
        for (const std::string& text : kernel.butterflies) EXPECT_FALSE(containsLoop(text));
        std::vector<std::complex<long double>> inputs = sweepInputs(blocks.size() * radix, radix * 100 + S);
        std::string error;
        std::vector<std::complex<long double>> outputs = runButterflyKernel(
            env->context, env->device, env->queue, kernel, radix, precision, blocks.size(), inputs, &error);
        ASSERT_FALSE(outputs.empty()) << error;
        for (size_t m = 0; m < blocks.size(); m++) {
            std::vector<std::complex<long double>> x(inputs.begin() + m * radix, inputs.begin() + (m + 1) * radix);
            std::vector<std::complex<long double>> y(outputs.begin() + m * radix,
                                                     outputs.begin() + (m + 1) * radix);
            EXPECT_LE(relativeL2(y, referenceButterfly(x, blockAngle(kernel, blocks[m], m), blocks[m].inverse)),
                      transformErrorBound(butterflyStoredPrecision(precision), radix))
                << "radix " << radix << " subLength " << S << " position " << blocks[m].invocation
                << (blocks[m].inverse ? " inverse" : " forward") << " source " << static_cast<int>(blocks[m].source);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllRadices, ButterflySweep,
                         ::testing::Combine(::testing::ValuesIn(kButterflyRadices), ::testing::Values(1, 2)),
                         butterflyParamName);

// The float butterflies the default tests leave to one radix per family, on the default blocks.
class ButterflyOnDeviceFloat : public ::testing::TestWithParam<std::tuple<int64_t, int>> {};

TEST_P(ButterflyOnDeviceFloat, MatchesDirectDft) {
    SPEKT_REQUIRE_DEVICE(env);
    expectButterflyMatchesDirectDft(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OtherRadices, ButterflyOnDeviceFloat,
                         ::testing::Combine(::testing::ValuesIn(kOtherFloatButterflyRadices), ::testing::Values(1)),
                         butterflyParamName);

}  // namespace
