// Axis planner: (device, configuration) -> transformed length, Rader or
// Bluestein, upload count and lengths, multiplier, temporary buffer.
#include <gtest/gtest.h>

#include <vector>

#include "planner/planner_fixture.h"

using namespace spekt::internal;

namespace {

using namespace plannertest;

struct AxisCase {
    const char* device;
    uint64_t length;
    uint64_t uploads;
    std::vector<uint64_t> lengths;
    uint64_t transformed;
    bool bluestein;
    int64_t multiplier;
};

// Single precision, one dimension: what every vendor row gives.
TEST(AxisPlanner, VendorRows) {
    const std::vector<AxisCase> cases = {
        {"amd", 1024, 1, {1024}, 1024, false, 1},
        {"nvidia", 1024, 1, {1024}, 1024, false, 1},
        {"other", 4096, 1, {4096}, 4096, false, 1},
        // 8192 fits AMD's and Intel's 64 KiB; NVIDIA needs a multiplier of
        // 2; 32 KiB devices split it into two kernels.
        {"amd", 8192, 1, {8192}, 8192, false, 1},
        {"nvidia", 8192, 1, {8192}, 8192, false, 2},
        {"intel", 8192, 1, {8192}, 8192, false, 1},
        {"other", 8192, 2, {128, 64}, 8192, false, 1},
        {"apple", 8192, 2, {128, 64}, 8192, false, 1},
        {"nvidia", 16384, 1, {16384}, 16384, false, 4},
        // 2^19 reaches the three-kernel threshold except on NVIDIA, whose
        // large powers of two are split like other lengths.
        {"amd", 1 << 19, 3, {512, 64, 16}, 1 << 19, false, 1},
        {"intel", 1 << 19, 3, {512, 64, 16}, 1 << 19, false, 1},
        {"other", 1 << 19, 3, {64, 128, 64}, 1 << 19, false, 1},
        {"apple", 1 << 19, 3, {64, 128, 64}, 1 << 19, false, 1},
        {"nvidia", 1 << 19, 2, {1024, 512}, 1 << 19, false, 1},
        {"other", 65536, 2, {512, 128}, 65536, false, 1},
        // 47: Rader by multiplication below NVIDIA's and AMD's bound 89,
        // Bluestein at 125 from the table elsewhere.
        {"amd", 47, 1, {47}, 47, false, 1},
        {"nvidia", 47, 1, {47}, 47, false, 1},
        {"intel", 47, 1, {125}, 125, true, 1},
        {"other", 47, 1, {125}, 125, true, 1},
        {"apple", 47, 1, {125}, 125, true, 1},
        // beyond the last table row: the search (8232 = 2^3 * 3 * 7^3)
        {"other", 4099, 2, {98, 84}, 8232, true, 1},
        {"other", 17, 1, {17}, 17, false, 1},
        // NVIDIA's multiplier 4 needs a power of two: 12288 takes two kernels
        {"nvidia", 12288, 2, {128, 96}, 12288, false, 1},
    };
    for (const AxisCase& c : cases) {
        PlannedApp p(config1d(c.length), vendorRow(c.device));
        ASSERT_EQ(p.planAll(0), 0u) << c.device << " " << c.length;
        const DirectionPlan& d = p.inverse();
        EXPECT_EQ(d.uploadCount[0], c.uploads) << c.device << " " << c.length;
        EXPECT_EQ(lengthsOf(d, 0), c.lengths) << c.device << " " << c.length;
        EXPECT_EQ(d.axisSizes[0][0], c.transformed) << c.device << " " << c.length;
        EXPECT_EQ(p.app.usesBluestein[0] != 0, c.bluestein) << c.device << " " << c.length;
        EXPECT_EQ(d.uploads[0][0].state.registerMultiplier, c.multiplier) << c.device << " " << c.length;
    }
}

TEST(AxisPlanner, UnusedDimensionIsOneUploadOfLengthOne) {
    PlannedApp p(config2d(64, 1), vendorRow("other"));
    ASSERT_EQ(p.planAll(0), 0u);
    const DirectionPlan& d = p.inverse();
    EXPECT_EQ(lengthsOf(d, 1), std::vector<uint64_t>({1}));
    const KernelGenState& st = d.uploads[1][0].state;
    EXPECT_EQ(st.stageCount, 0);
    EXPECT_EQ(st.minRegisters, 2);
    EXPECT_EQ(st.registersPerThread, 2);
}

TEST(AxisPlanner, MultiplierForLengthsThatAreNotPowersOfTwo) {
    TransformConfig c = config1d(12288);
    c.multiplierForNonPow2 = 1;
    PlannedApp p(c, vendorRow("nvidia"));
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(lengthsOf(p.inverse(), 0), std::vector<uint64_t>({12288}));
    EXPECT_EQ(p.inverse().uploads[0][0].state.registerMultiplier, 4);
}

struct ThresholdCase {
    uint64_t length;
    uint64_t twoKernelThreshold, threeKernelThreshold;  // 0 = vendor value
    std::vector<uint64_t> lengths;
};

TEST(AxisPlanner, TwoAndThreeKernelThresholds) {
    const std::vector<ThresholdCase> cases = {
        {1024, 2048, 0, {1024}},
        {2048, 2048, 0, {64, 32}},  // 512 * 4 moves a factor so the second is 64
        {65536, 0, 65536, {64, 64, 16}},
        {32768, 0, 32768, {512, 64}},   // a three-kernel threshold below 65536 forces nothing
    };
    for (const ThresholdCase& t : cases) {
        TransformConfig c = config1d(t.length);
        c.twoKernelThreshold = t.twoKernelThreshold;
        c.threeKernelThreshold = t.threeKernelThreshold;
        PlannedApp p(c, vendorRow("other"));
        ASSERT_EQ(p.planAll(0), 0u) << t.length;
        EXPECT_EQ(lengthsOf(p.inverse(), 0), t.lengths) << t.length;
    }
}

TEST(AxisPlanner, StridedAxisAndStridedGroupDivisor) {
    // 2^20 along a strided axis: three kernels; a divisor of 8 counts one
    // first-kernel capacity of 4096 elements and needs only two.
    TransformConfig c = config2d(64, 1 << 20);
    c.threeKernelThreshold = uint64_t(1) << 30;
    PlannedApp plain(c, vendorRow("other"));
    ASSERT_EQ(plain.planAll(0), 0u);
    EXPECT_EQ(lengthsOf(plain.inverse(), 1), std::vector<uint64_t>({64, 256, 64}));
    c.stridedGroupDivisor = 8;
    PlannedApp divided(c, vendorRow("other"));
    ASSERT_EQ(divided.planAll(0), 0u);
    EXPECT_EQ(lengthsOf(divided.inverse(), 1), std::vector<uint64_t>({2048, 512}));
    EXPECT_EQ(divided.inverse().uploads[1][0].state.stridedGroupDivisor, 8);
    // axis 0 of the same transform is contiguous: the divisor is not recorded
    EXPECT_EQ(divided.inverse().uploads[0][0].state.stridedGroupDivisor, 0);
}

TEST(AxisPlanner, BluesteinPaddedLengthChoices) {
    struct Case {
        const char* what;
        uint64_t forced, maxPrime;
        uint64_t expected;
    } cases[] = {
        {"table", 0, 0, 125},
        {"forced verbatim", 100, 0, 100},
        {"forced at 2N-1", 93, 0, 93},
        {"largest prime 3", 0, 3, 96},  // smallest 3-smooth >= 93
        {"largest prime 7", 0, 7, 96},
    };
    for (const Case& k : cases) {
        TransformConfig c = config1d(47);
        c.forcedPaddedLength = k.forced;
        c.paddingMaxPrime = k.maxPrime;
        PlannedApp p(c, vendorRow("other"));
        ASSERT_EQ(p.planAll(0), 0u) << k.what;
        EXPECT_EQ(p.inverse().axisSizes[0][0], k.expected) << k.what;
    }
}

TEST(AxisPlanner, PaddedLengthBelowTwiceTheLengthIsRejected) {
    // The cyclic convolution of length M holds the linear one of length
    // 2N - 1 only when M >= 2N - 1; shorter lengths alias the result.
    TransformConfig forced = config1d(47);
    forced.forcedPaddedLength = 92;
    PlannedApp a(forced, vendorRow("other"));
    EXPECT_EQ(a.planAll(0), kResultPaddedLengthTooShort);

    uint64_t thresholds[] = {17, 100};
    uint64_t shortLengths[] = {64, 256};
    TransformConfig table = config1d(47);
    table.callerPaddingRows = 2;
    table.paddingThresholds = thresholds;
    table.paddedLengths = shortLengths;
    PlannedApp b(table, vendorRow("other"));
    EXPECT_EQ(b.planAll(0), kResultPaddedLengthTooShort);

    uint64_t goodLengths[] = {96, 256};
    table.paddedLengths = goodLengths;
    PlannedApp ok(table, vendorRow("other"));
    ASSERT_EQ(ok.planAll(0), 0u);
    EXPECT_EQ(ok.inverse().axisSizes[0][0], 96u);
}

TEST(AxisPlanner, TemporaryBufferSize) {
    // 8192 on two kernels: one complex float per element.
    PlannedApp grown(config1d(8192), vendorRow("other"));
    ASSERT_EQ(grown.planAll(0), 0u);
    EXPECT_EQ(grown.cfg().tempBufferSizes[0], 8192u * 8);

    uint64_t exact[] = {8192 * 8};
    uint64_t shortBy1[] = {8192 * 8 - 1};
    TransformConfig c = config1d(8192);
    c.callerTempBuffer = 1;
    c.tempBufferSizes = shortBy1;
    PlannedApp tooSmall(c, vendorRow("other"));
    EXPECT_EQ(tooSmall.planAll(0), kResultTempBufferTooSmall);
    c.tempBufferSizes = exact;
    PlannedApp fits(c, vendorRow("other"));
    EXPECT_EQ(fits.planAll(0), 0u);
    EXPECT_EQ(exact[0], 8192u * 8);  // a caller's size is never written

    // the batch counts, and the extra real kernel's half-length axis one more
    TransformConfig batched = config1d(8192);
    batched.batchCount = 3;
    PlannedApp b(batched, vendorRow("other"));
    ASSERT_EQ(b.planAll(0), 0u);
    EXPECT_EQ(b.cfg().tempBufferSizes[0], 3u * 8192 * 8);
    TransformConfig real = config1d(8192);
    real.realToComplex = 1;
    PlannedApp r(real, vendorRow("other"));
    ASSERT_EQ(r.planAll(0), 0u);
    EXPECT_EQ(r.cfg().tempBufferSizes[0], (4096u + 1) * 8);
}

TEST(AxisPlanner, EvenRealLengthSplitAndItsAppleException) {
    TransformConfig c = config1d(8192);
    c.realToComplex = 1;
    PlannedApp other(c, vendorRow("other"));
    ASSERT_EQ(other.planAll(0), 0u);
    EXPECT_EQ(other.inverse().axisSizes[0][0], 4096u);
    EXPECT_EQ(other.inverse().extraRealKernel, 1u);
    EXPECT_EQ(other.inverse().inKernelReal[0], 0u);
    EXPECT_EQ(other.cfg().noEvenLengthSplit, 0u);

    PlannedApp apple(c, vendorRow("apple"));
    ASSERT_EQ(apple.planAll(0), 0u);
    EXPECT_EQ(apple.inverse().axisSizes[0][0], 8192u);
    EXPECT_EQ(apple.inverse().extraRealKernel, 0u);
    EXPECT_EQ(apple.inverse().inKernelReal[0], 1u);
    EXPECT_EQ(apple.cfg().noEvenLengthSplit, 1u);

    // a length that fits one kernel keeps the in-kernel method everywhere
    TransformConfig small = config1d(1024);
    small.realToComplex = 1;
    PlannedApp fits(small, vendorRow("other"));
    ASSERT_EQ(fits.planAll(0), 0u);
    EXPECT_EQ(fits.inverse().inKernelReal[0], 1u);
    EXPECT_EQ(fits.inverse().axisSizes[0][0], 1024u);
}

TEST(AxisPlanner, DerivedLengthsOfRealAndCosineTransforms) {
    struct Case {
        uint64_t cosine, sine, length, transformed;
    } cases[] = {{1, 0, 33, 64}, {0, 1, 31, 64}, {2, 0, 100, 100}, {3, 0, 100, 100}, {4, 0, 128, 64}, {0, 4, 63, 63}};
    for (const Case& k : cases) {
        TransformConfig c = config1d(k.length);
        c.cosineTransformType = k.cosine;
        c.sineTransformType = k.sine;
        PlannedApp p(c, vendorRow("other"));
        ASSERT_EQ(p.planAll(0), 0u) << k.length;
        EXPECT_EQ(p.inverse().axisSizes[0][0], k.transformed) << "cosine " << k.cosine << " sine " << k.sine;
    }
    TransformConfig real = config2d(64, 32);
    real.realToComplex = 1;
    PlannedApp p(real, vendorRow("other"));
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(p.inverse().axisSizes[1][0], 33u);
    EXPECT_EQ(p.inverse().axisSizes[1][1], 32u);
}

TEST(AxisPlanner, SmallWorkGroupsLowerTheMultiplicationBound) {
    // 64 threads of 4 elements per transaction: the bound drops to 31 and
    // 47 goes to Bluestein's algorithm.
    DeviceRow narrow = vendorRow("nvidia");
    narrow.maxWorkGroupSize = 64;
    PlannedApp p(config1d(47), narrow);
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(p.cfg().raderMultiplyBound, 31u);
    EXPECT_EQ(p.app.usesBluestein[0], 1u);
}

TEST(AxisPlanner, BluesteinAxisForcesMultiplierLimitOne) {
    PlannedApp p(config2d(4099, 64), vendorRow("nvidia"));
    EXPECT_EQ(p.cfg().registerMultiplierLimit, 4u);
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(p.app.usesBluestein[0], 1u);
    EXPECT_EQ(p.cfg().registerMultiplierLimit, 1u);
}

TEST(AxisPlanner, FourUploadsGive3002AndTheRetryKeepsIt) {
    // 2^28 in 512-element kernels needs four of them; without Rader's
    // algorithm nothing changes for a power of two.
    PlannedApp p(config1d(uint64_t(1) << 28), vendorRow("other"));
    p.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
    EXPECT_EQ(planAxis(&p.app, p.plans[0], 0), kResultNoDecomposition);
    EXPECT_EQ(p.planWithRetry(p.plans[0], 0), kResultNoDecomposition);
    EXPECT_EQ(p.cfg().raderUpperBound, 16384u);  // the retry restores the bounds
    EXPECT_EQ(p.cfg().raderMultiplyBound, 17u);
}

TEST(AxisPlanner, RetryBoundsSendRaderPrimesToBluestein) {
    TransformConfig c = config1d(17);
    PlannedApp p(c, vendorRow("other"));
    p.cfg().raderUpperBound = p.cfg().raderFftLowerBound;
    p.cfg().raderMultiplyBound = p.cfg().firstRaderPrime;
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(p.app.usesBluestein[0], 1u);
    EXPECT_EQ(p.inverse().axisSizes[0][0], 36u);  // 17 -> 36 in the table
}

TEST(AxisPlanner, SecondPlanOfABluesteinAxisSkipsTheScreening) {
    PlannedApp p(config1d(47), vendorRow("other"));
    ASSERT_EQ(p.planAll(0), 0u);
    ASSERT_EQ(p.planAll(1), 0u);
    EXPECT_EQ(p.forward().axisSizes[0][0], 125u);
    EXPECT_EQ(lengthsOf(p.forward(), 0), lengthsOf(p.inverse(), 0));
}

TEST(AxisPlanner, ReplanningAnAxisLeavesNothingBehind) {
    PlannedApp p(config1d(17 * 16), vendorRow("other"));
    ASSERT_EQ(p.planAll(0), 0u);
    ASSERT_EQ(p.inverse().uploads[0][0].state.raderCount, 1);
    ASSERT_EQ(planAxis(&p.app, p.plans[0], 0), 0u);
    EXPECT_EQ(p.inverse().uploads[0][0].state.raderCount, 1);
}

TEST(AxisPlanner, CosineTypeOneKeepsAnUnusedDimensionAtOne) {
    // 2N - 2 would be 0 for the single element of an unused dimension.
    TransformConfig c = config2d(64, 1);
    c.cosineTransformType = 1;
    PlannedApp p(c, vendorRow("other"));
    ASSERT_EQ(p.planAll(0), 0u);
    EXPECT_EQ(p.inverse().axisSizes[0][0], 126u);
    EXPECT_EQ(lengthsOf(p.inverse(), 1), std::vector<uint64_t>({1}));
}

}  // namespace
