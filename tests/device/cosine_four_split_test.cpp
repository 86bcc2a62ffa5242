// Type-IV cosine and sine transforms on axes split over two kernels (and one over three), with
// local memory chosen small so that the split happens on any device, and in the multi-kernel form
// on one kernel, against FFTW's REDFT11 and RODFT11 in both directions.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr int64_t kTable = 1;
constexpr int64_t kComputed = -1;

struct SplitCase {
    RealToRealSystem system;
    uint64_t axis;     // the split axis
    uint64_t uploads;  // its kernels
};

const SplitCase kSplitCases[] = {
    {{{1, {8192}, 1, S}, 4, false, 4096, kComputed, false}, 0, 2},
    {{{1, {3000}, 1, D}, 4, true, 4096, kComputed, false}, 0, 2},
    {{{1, {4095}, 1, S}, 4, false, 4096, kTable, false}, 0, 3},
    {{{1, {2025}, 3, D}, 4, true, 4096, kComputed, false}, 0, 2},
    {{{2, {6, 4096}, 1, S}, 4, false, 4096, kTable, false}, 1, 2},
    {{{2, {5, 1215}, 1, D}, 4, true, 4096, kComputed, false}, 1, 2},
    // Bluestein's padded length split over two kernels (half length 1031, and 1031).
    {{{1, {2062}, 1, S}, 4, false, 4096, kTable, false}, 0, 2},
    {{{1, {1031}, 2, D}, 4, true, 4096, kComputed, false}, 0, 2},
    // Bluestein's padded length split on a strided axis, with a local memory that would hold
    // the padded length of a single sequence in one kernel (so the tables must be made by a
    // transform split alike): 257 pads to 625 (25 x 25), the odd and the even method (half
    // length 257), on axis 1 and on axis 2, and 1213 in double (3136 = 56 x 56).
    {{{2, {4, 257}, 1, D}, 4, false, 16384, kTable, false}, 1, 2},
    {{{2, {4, 257}, 1, S}, 4, true, 16384, kComputed, false}, 1, 2},
    {{{2, {6, 514}, 1, S}, 4, false, 16384, kComputed, false}, 1, 2},
    {{{3, {3, 2, 257}, 1, D}, 4, true, 16384, kTable, false}, 2, 2},
    {{{3, {2, 3, 257}, 1, S}, 4, false, 16384, kComputed, false}, 2, 2},
    {{{2, {8, 1213}, 1, D}, 4, false, 65536, 0, false}, 1, 2},
    // Bluestein's padded 47 split over two kernels on axis 1 (256 = 64 * 4 in single).
    {{{2, {3, 47}, 1, S}, 4, false, 2048, kTable, false}, 1, 2},
    {{{2, {3, 47}, 1, D}, 4, true, 2048, kComputed, false}, 1, 2},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << describe(c.system); }

class CosineFourSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CosineFourSplit, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const SplitCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[c.axis], c.uploads) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourSplit, ::testing::ValuesIn(kSplitCases), [](const auto& info) {
    return testName(describe(info.param.system));
});

// noEvenLengthSplit keeps the multi-kernel form on an axis that one kernel computes.
TEST(CosineFourSplitForm, OneKernelInTheMultiKernelForm) {
    SPEKT_REQUIRE_DEVICE(env);
    for (uint64_t n : {64, 45}) {
        RealToRealSystem s{{2, {n, 6}, 2, S}, 4, n % 2 == 1, 0, 0, false};
        RealToRealErrors e = runRealToRealRound(s, [](TransformConfig& c) { c.noEvenLengthSplit = 1; });
        expectRealToRealWithinBound(s, e);
        EXPECT_EQ(e.uploads[0], 1u) << describe(s);
    }
}

}  // namespace

namespace {

// What is not built stops at creation with 9: a split axis kept in upload order (its reals
// would be read by the wrong kernel), a zero region, and both kinds at once.
TEST(CosineFourRefused, UnbuiltFormsStopAtCreation) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem split{{1, {8192}, 1, S}, 4, false, 4096, 0, false};
    EXPECT_EQ(runRealToRealRound(split, [](TransformConfig& c) { c.keepUploadOrder = 1; }).created,
              kResultNotSupportedYet);
    const RealToRealSystem small{{1, {16}, 1, S}, 4, false, 0, 0, false};
    EXPECT_EQ(runRealToRealRound(small,
                                 [](TransformConfig& c) {
                                     c.zeroPadAxis[0] = 1;
                                     c.zeroPadStart[0] = 4;
                                     c.zeroPadEnd[0] = 8;
                                 })
                  .created,
              kResultNotSupportedYet);
    EXPECT_EQ(runRealToRealRound(small, [](TransformConfig& c) { c.sineTransformType = 4; }).created,
              kResultNotSupportedYet);
}

}  // namespace
