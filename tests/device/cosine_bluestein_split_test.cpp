// Cosine and sine transforms of types I to III whose transformed length (2N - 2, 2N + 2 or N)
// goes to Bluestein's padding and is split over two or three kernels, local memory chosen small
// so that the split happens on any device: the first chain's first kernel to run reads the N
// reals of a sequence, the second chain's last kernel writes them, and the padding between
// counts as zero. Against FFTW's REDFT00/10/01 and RODFT00/10/01 in both directions and the
// round trip; wider sweeps are in cosine_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr int64_t kTable = 1;
constexpr int64_t kComputed = -1;

struct BluesteinSplitCase {
    RealToRealSystem system;
    uint64_t axis;     // the Bluestein axis
    uint64_t kernels;  // its kernels in the forward plan
};

void PrintTo(const BluesteinSplitCase& c, std::ostream* os) { *os << describe(c.system); }

// Padded lengths: 2 * 47 - 2 and 2 * 46 + 2 to 256 (single) or 189 (double), 47 and 59 to 125,
// 2 * 167 - 2 to 768, 263 to 625.
const BluesteinSplitCase kCases[] = {
    {{{1, {47}, 1, S}, 1, false, 512, kTable, false}, 0, 2},
    {{{1, {46}, 2, D}, 1, true, 1024, kComputed, false}, 0, 2},
    {{{1, {59}, 1, S}, 2, false, 512, kComputed, false}, 0, 2},
    {{{1, {47}, 3, D}, 2, true, 1024, kTable, false}, 0, 2},
    {{{2, {59, 3}, 1, D}, 3, false, 1024, kTable, false}, 0, 2},
    {{{1, {47}, 1, S}, 3, true, 512, kComputed, false}, 0, 2},
    // Three kernels on axis 0.
    {{{1, {167}, 1, S}, 1, false, 512, 0, false}, 0, 3},
    {{{1, {263}, 1, S}, 2, true, 512, 0, false}, 0, 3},
    // The Bluestein axis above axis 0, over three kernels.
    {{{2, {4, 59}, 1, S}, 2, false, 512, 0, false}, 1, 3},
    {{{2, {6, 47}, 1, D}, 3, true, 1024, 0, false}, 1, 3},
    {{{2, {3, 46}, 1, S}, 1, true, 512, 0, false}, 1, 3},
    {{{3, {3, 5, 47}, 1, S}, 1, false, 512, 0, false}, 2, 3},
    // Half storage and double compute.
    {{{1, {46}, 1, Storage::Half}, 1, true, 512, 0, false}, 0, 2},
    {{{1, {47}, 2, Storage::DoubleCompute}, 3, true, 512, 0, false}, 0, 2},
    // A forward plan alone whose stages run inverse (type III): its own spectrum.
    {{{1, {59}, 1, S}, 3, false, 512, 0, true}, 0, 2},
};

class CosineBluesteinSplit : public ::testing::TestWithParam<BluesteinSplitCase> {};

TEST_P(CosineBluesteinSplit, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const BluesteinSplitCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[c.axis], c.kernels) << describe(c.system);
    EXPECT_TRUE(e.bluestein[c.axis]) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<BluesteinSplitCase>& info) {
    return testName(describe(info.param.system));
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineBluesteinSplit, ::testing::ValuesIn(kCases), caseName);

// The normalised inverse divides by FFTW's logical length; the second chain divides by the
// padded length on its own.
TEST(CosineBluesteinSplitOptions, NormalizedInverse) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem cases[] = {
        {{1, {47}, 2, S}, 1, false, 512, 0, false},
        {{1, {59}, 1, D}, 2, true, 1024, 0, false},
    };
    for (const RealToRealSystem& s : cases) {
        RealToRealErrors e = runRealToRealRound(s, [](TransformConfig& c) { c.normalizeInverse = 1; });
        expectRealToRealWithinBound(s, e);
        EXPECT_EQ(e.uploads[0], 2u) << describe(s);
        EXPECT_TRUE(e.bluestein[0]) << describe(s);
    }
}

// The multi-kernel hooks on a Bluestein axis that one kernel computes (noEvenLengthSplit): the
// reals are the data before the padding there too (types II and III took the padded length for
// N, and wrote past the buffer).
TEST(CosineBluesteinSplitOptions, MultiKernelStyleOnOneKernel) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem cases[] = {
        {{1, {59}, 2, S}, 2, false, 0, 0, false},
        {{1, {47}, 1, D}, 3, true, 0, 0, false},
    };
    for (const RealToRealSystem& s : cases) {
        RealToRealErrors e = runRealToRealRound(s, [](TransformConfig& c) { c.noEvenLengthSplit = 1; });
        expectRealToRealWithinBound(s, e);
        EXPECT_EQ(e.uploads[0], 1u) << describe(s);
        EXPECT_TRUE(e.bluestein[0]) << describe(s);
    }
}

}  // namespace
