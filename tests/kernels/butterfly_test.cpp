// Radix butterflies compiled and run on the device, against a direct DFT in
// long double; plus the generator rules they must keep (no loops, nothing
// for radices outside the list, no in-kernel sine in double-double).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "butterfly_harness.h"
#include "common/ocl_test_env.h"
#include "codegen/gen_core.h"
#include "core/host_quad.h"
#include "core/kernel_gen_state.h"
#include "core/numeric_constants.h"
#include "kernels/radix_butterfly.h"

using namespace spekt::internal;

namespace {

class ButterflyOnDevice : public ::testing::TestWithParam<std::tuple<int64_t, int>> {};

TEST_P(ButterflyOnDevice, MatchesDirectDft) {
    SPEKT_REQUIRE_DEVICE(env);
    expectButterflyMatchesDirectDft(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// Every radix in double, whose bound checks each butterfly's constants to double accuracy; in
// float, whose literals and types every radix shares, one radix of each butterfly family (the
// others run in butterfly_long.cpp).
INSTANTIATE_TEST_SUITE_P(AllRadices, ButterflyOnDevice,
                         ::testing::Combine(::testing::ValuesIn(kButterflyRadices), ::testing::Values(2)),
                         butterflyParamName);
INSTANTIATE_TEST_SUITE_P(RadixFamilies, ButterflyOnDevice,
                         ::testing::Combine(::testing::ValuesIn(kFloatButterflyRadices), ::testing::Values(1)),
                         butterflyParamName);

// The Rader forms leave the loc names permuted for the butterflies that follow;
// a second butterfly of the same kernel must still be right.
TEST(ButterflySequence, RaderFormsTwiceInOneKernel) {
    SPEKT_REQUIRE_DEVICE(env);
    const std::vector<ButterflyBlock> twice = {{0, kHarnessSubLength, TwiddleSource::Computed},
                                               {1, kHarnessSubLength, TwiddleSource::Table},
                                               {0, 1, TwiddleSource::Computed}};
    for (int64_t radix : {7, 11, 13, 14}) {
        ButterflyKernel kernel = generateButterflyKernel(radix, 2, twice);
        ASSERT_EQ(kernel.status, 0);
        std::vector<std::complex<long double>> inputs = butterflyTestInputs(twice.size() * radix, 99);
        std::string error;
        std::vector<std::complex<long double>> outputs = runButterflyKernel(
            env->context, env->device, env->queue, kernel, radix, 2, twice.size(), inputs, &error);
        ASSERT_FALSE(outputs.empty()) << error;
        for (size_t m = 0; m < twice.size(); m++) {
            std::vector<std::complex<long double>> x(inputs.begin() + m * radix, inputs.begin() + (m + 1) * radix);
            std::vector<std::complex<long double>> y(outputs.begin() + m * radix,
                                                     outputs.begin() + (m + 1) * radix);
            EXPECT_LE(relativeL2(y, referenceButterfly(x, blockAngle(kernel, twice[m], m), twice[m].inverse)),
                      transformErrorBound(StoredPrecision::Double, radix))
                << "radix " << radix << " block " << m;
        }
    }
}

// A radix outside the list writes nothing and stops the kernel with status 6.
TEST(ButterflyRules, UnlistedRadixWritesNothingAndFails) {
    for (int64_t radix : {0, 1, 17, 18, 24, 31, 64}) {
        EXPECT_FALSE(isDirectRadix(radix));
        KernelGenState st{};
        st.codeCapacity = 1024;
        allocateCodeBuffer(&st);
        CodeValue registers[1]{};
        emitRadixButterfly(&st, radix, 4, 0, -1.0, registers);
        EXPECT_EQ(st.codeLength, 0) << radix;
        EXPECT_EQ(st.status, 6) << radix;
        releaseCodeBuffer(&st);
    }
    for (int64_t radix : kButterflyRadices) EXPECT_TRUE(isDirectRadix(radix));
}

// Double-double has no in-kernel sine and cosine: computed twiddles stop with
// status 6.
TEST(ButterflyRules, DoubleDoubleNeedsTheTable) {
    ButterflyKernel computed = generateButterflyKernel(8, 3, {{0, kHarnessSubLength, TwiddleSource::Computed}});
    EXPECT_EQ(computed.status, 6);
}

// Every butterfly constant of a double-double kernel is a (high, low) pair read in quadruple
// precision: the low part of -sin(2pi/3) (radix 3), sqrt(1/2) (radix 8), the Rader-form
// cosines (radix 7) and the host twiddles of a composite radix (radix 10) appear as literals.
TEST(ButterflyRules, DoubleDoubleConstantsCarryTheirLowParts) {
    struct Row {
        int64_t radix;
        HighLow constant;
    };
    const Row rows[] = {{3, highLowFromDecimal(kRadix3Sin)},
                        {8, highLowFromDecimal(kSqrtHalf)},
                        {7, highLowFromDecimal(kRader7Cos[0])},
                        {10, cosSinPiRatio(2, 5).cos}};
    for (const Row& row : rows) {
        ButterflyKernel kernel = generateButterflyKernel(row.radix, 3, {{1, 1, TwiddleSource::Table}});
        ASSERT_EQ(kernel.status, 0) << row.radix;
        ASSERT_NE(row.constant.low, 0.0) << row.radix;
        char high[64], low[64];
        snprintf(high, sizeof high, "%.17Le", static_cast<long double>(row.constant.high));
        snprintf(low, sizeof low, "%.17Le", static_cast<long double>(row.constant.low));
        EXPECT_NE(kernel.butterflies[0].find(high), std::string::npos) << row.radix << " " << high;
        EXPECT_NE(kernel.butterflies[0].find(low), std::string::npos) << row.radix << " " << low;
    }
}

// Double-double butterflies with table twiddles, through the double-double
// emitters. The butterfly constants and table entries are doubles, so the
// bound is that of double precision (butterflyStoredPrecision).
TEST(ButterflyOnDeviceDoubleDouble, MatchesDirectDft) {
    SPEKT_REQUIRE_DEVICE(env);
    const std::vector<ButterflyBlock> blocks = {{0, 1, TwiddleSource::Table},
                                                {1, kHarnessSubLength, TwiddleSource::Table},
                                                {0, kHarnessSubLength, TwiddleSource::SharedTable}};
    for (int64_t radix : {6, 7, 8}) {
        ButterflyKernel kernel = generateButterflyKernel(radix, 3, blocks);
        ASSERT_EQ(kernel.status, 0) << radix;
        std::vector<std::complex<long double>> inputs = butterflyTestInputs(blocks.size() * radix, 5u * radix);
        std::string error;
        std::vector<std::complex<long double>> outputs = runButterflyKernel(
            env->context, env->device, env->queue, kernel, radix, 3, blocks.size(), inputs, &error);
        ASSERT_FALSE(outputs.empty()) << error << "\n" << kernel.source;
        for (size_t m = 0; m < blocks.size(); m++) {
            std::vector<std::complex<long double>> x(inputs.begin() + m * radix, inputs.begin() + (m + 1) * radix);
            std::vector<std::complex<long double>> y(outputs.begin() + m * radix,
                                                     outputs.begin() + (m + 1) * radix);
            EXPECT_LE(relativeL2(y, referenceButterfly(x, blockAngle(kernel, blocks[m], m), blocks[m].inverse)),
                      transformErrorBound(butterflyStoredPrecision(3), radix))
                << "radix " << radix << " block " << m;
        }
    }
}

}  // namespace
