// Long multi-kernel tests: powers of two 2^13 to 2^27 in single precision (to 2^25 in double),
// the composite lengths of three kernels, long strided axes, twiddles computed between the kernels
// of long single-precision axes, keepUploadOrder on 8192 x 8192, and more systems of the paths
// the default multi-kernel tests run once. The local memory is fixed, so the split is the same on
// every device.
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "multi_kernel_cases.h"

using namespace spekt::internal;

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr uint64_t kLocal = 32768;  // 2^13..2^18 two kernels, 2^19..2^27 three (single)

std::vector<MultiKernelCase> longCases() {
    std::vector<MultiKernelCase> cases;
    for (uint64_t p = 13; p <= 27; p++) cases.push_back({{1, {uint64_t(1) << p}, 1, S}, kLocal, 0, p <= 18 ? 2u : 3u, 0, 0, false});
    // Double storage splits into three kernels from 2^18 on.
    for (uint64_t p = 13; p <= 25; p++) cases.push_back({{1, {uint64_t(1) << p}, 1, D}, kLocal, 0, p < 18 ? 2u : 3u, 0, 0, p % 2 == 0});
    // Single precision on long axes with twiddles computed between the kernels, and everywhere.
    for (uint64_t p : {20, 24, 27}) {
        cases.push_back({{1, {uint64_t(1) << p}, 1, S}, kLocal, 0, 3, 1, -1, false});
        cases.push_back({{1, {uint64_t(1) << p}, 1, S}, kLocal, 0, 3, -1, 0, false});
    }
    // 3^12, 5^8, 2^10 3^5 5^2, 7^7, 2^8 3^3 11 13 on three kernels; 5^8 and 3^10 on two.
    const uint64_t composites[] = {531441, 390625, 6220800, 823543, 988416};
    for (uint64_t n : composites) cases.push_back({{1, {n}, 1, D}, kLocal, 0, 3, 0, 0, false});
    cases.push_back({{1, {390625}, 1, S}, 131072, 0, 2, -1, 0, true});
    cases.push_back({{1, {59049}, 3, D}, 65536, 0, 2, 0, 0, false});
    // Long strided axes, and a long axis 0 beside a short one.
    cases.push_back({{2, {8, 1 << 20}, 1, S}, kLocal, 1, 3, 0, 0, false});
    cases.push_back({{2, {1 << 20, 4}, 1, D}, kLocal, 0, 3, -1, 0, true});
    cases.push_back({{3, {16, 16, 65536}, 1, S}, kLocal, 2, 2, 1, -1, false});
    cases.push_back({{2, {15625, 64}, 2, S}, 16384, 0, 2, 0, 0, false});
    // More systems of the paths multi_kernel_test.cpp runs once: 64 x 64 x 8, 7^5 and
    // 2^4 3^3 5^2 on three kernels, a strided axis 1 and axis 2 of 3-D systems, tables inside
    // and computed twiddles between three kernels, a strided axis of three kernels.
    cases.push_back({{1, {32768}, 1, D}, 8192, 0, 3, 0, 0, false});
    cases.push_back({{1, {16807}, 1, D}, 4096, 0, 3, 0, 0, false});
    cases.push_back({{1, {10800}, 2, D}, 2048, 0, 3, 0, 0, true});
    cases.push_back({{3, {6, 8192, 3}, 1, S}, 16384, 1, 2, 0, 0, false});
    cases.push_back({{3, {4, 4, 19683}, 1, D}, 4096, 2, 3, 1, -1, false});
    cases.push_back({{1, {8192}, 1, D}, 2048, 0, 3, 1, -1, false});
    cases.push_back({{2, {10, 3432}, 1, D}, 2048, 1, 3, 0, 0, false});
    return cases;
}

class MultiKernelLong : public ::testing::TestWithParam<MultiKernelCase> {};

TEST_P(MultiKernelLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, MultiKernelLong, ::testing::ValuesIn(longCases()), multiKernelCaseName);

// keepUploadOrder on 8192 x 8192 split over two kernels per axis: the round trip gives the input.
class KeptOrderLong : public DeviceAppTest {};

TEST_F(KeptOrderLong, RoundTripOf8192By8192OnTwoKernelsPerAxis) {
    const DeviceSystem s{2, {8192, 8192}, 1, S};
    uint64_t count = systemElements(s);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, count * 8, s.storage));
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    config.localMemorySize = 16384;
    config.keepUploadOrder = 1;
    config.normalizeInverse = 1;
    ASSERT_EQ(createTransformApp(&app, config), kResultSuccess);
    EXPECT_EQ(app.forwardPlan->uploadCount[0], 2u);
    EXPECT_EQ(app.forwardPlan->uploadCount[1], 2u);
    EXPECT_LE(roundTripError(&app, &buffer, queue, count, 43), 2 * transformErrorBound(storedPrecision(s.storage), count));
}

// More systems of the option checks multi_kernel_options_test.cpp runs once: wide indexing and
// coalescing bytes on three kernels, separate buffers kept in upload order, an omitted axis of a
// 3-D system, images of a double and of a strided system.
const TuningCase kMoreTuning[] = {
    {"wide indexing, three kernels", {{2, {4, 8192}, 1, D}, 2048, 1, 3, 0, 0, false},
     [](TransformConfig& c) { c.wideIndexing = 1; }},
    {"coalescing bytes and computed twiddles", {{1, {15625}, 1, D}, 4096, 0, 3, -1, 0, false},
     [](TransformConfig& c) { c.coalescingBytes = 128; }},
};

TEST(MultiKernelOptionsLong, CallerSetTuningValuesKeepTheResult) {
    SPEKT_REQUIRE_DEVICE(env);
    for (const TuningCase& t : kMoreTuning) expectTuningKeepsTheResult(t);
}

TEST(MultiKernelOptionsLong, SeparateBuffersWithOffsetsInTheKeptUploadOrder) {
    SPEKT_REQUIRE_DEVICE(env);
    expectSeparateBuffersWithOffsets(1);
}

TEST(MultiKernelOptionsLong, InverseBackIntoTheInputBufferInTheKeptUploadOrder) {
    SPEKT_REQUIRE_DEVICE(env);
    expectInverseBackIntoTheInputBuffer(1);
}

TEST(MultiKernelOptionsLong, OmittedAxisBesideASplitAxis) {
    SPEKT_REQUIRE_DEVICE(env);
    expectOnlyTheOtherAxesTransformed({{3, {5, 8192, 3}, 1, S}, 2});
}

TEST(MultiKernelOptionsLong, ApplicationFromImageGivesBitIdenticalResults) {
    SPEKT_REQUIRE_DEVICE(env);
    const ImageCase images[] = {
        {{{1, {8192}, 1, D}, 2048, 0, 3, -1, 0, true}, 0},
        {{{2, {4, 8192}, 1, S}, 16384, 1, 2, 1, -1, false}, 0},
    };
    for (const ImageCase& ic : images) expectImageGivesBitIdenticalResults(ic);
}

// Prints the largest error per storage after all tests of the program ran.
class LongErrorSummary : public ::testing::Environment {
public:
    void TearDown() override {
        printf("largest relative L2 error of the long tests: single %.3e, double %.3e\n", largestNotedError(S),
               largestNotedError(D));
    }
};
const auto* const kSummary = ::testing::AddGlobalTestEnvironment(new LongErrorSummary);

}  // namespace
