// Long sweeps of the real transforms against FFTW: every length from 2 to 64 in double precision
// (one sequence, an odd count packed in pairs, an even count on a 2-D system), split axes of both
// methods, the powers of two up to 2^20 in single precision, and more systems of the default
// tests' paths. Lengths that this build refuses (code 9) must be refused
// for the complex transform that computes them too.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "real_harness.h"

namespace {

// Local memory of the power-of-two sweep: up to 2^17 in the kernel, 2^18 through the extra kernel
// on a one-kernel half length, above that a half length split over several kernels.
constexpr uint64_t kSweepLocalMemory = 1 << 20;

class RealLengths : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RealLengths, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    uint64_t n = GetParam();
    expectRealRoundUnlessComplexRefused(RealSystem{{1, {n}, 1, Storage::Double}, RealLayout::InPlace, 0}, n);
    expectRealRoundUnlessComplexRefused(RealSystem{{1, {n}, 5, Storage::Double}, RealLayout::InPlace, 0}, n);
    expectRealRoundUnlessComplexRefused(RealSystem{{2, {n, 4}, 1, Storage::Double}, RealLayout::OutOfPlace, 0}, n);
}

INSTANTIATE_TEST_SUITE_P(TwoTo64, RealLengths, ::testing::Range<uint64_t>(2, 65));

// More split axes than the default suite runs: both methods in every layout, 2-D, zero regions.
TEST(RealSplitAxes, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    constexpr Storage S = Storage::Single, D = Storage::Double;
    constexpr RealLayout IP = RealLayout::InPlace, OP = RealLayout::OutOfPlace;
    const RealSystem halfSplit[] = {
        {{1, {4096}, 2, S}, IP, 4096},
        {{1, {4096}, 3, D}, OP, 4096},
        {{1, {4096}, 2, S}, RealLayout::SeparateInput, 4096},
        {{2, {4096, 2}, 1, D}, RealLayout::SeparateOutput, 8192},
        {{1, {3000}, 2, S}, IP, 2048, {4, 100, false, 0}},
        {{3, {1024, 4, 3}, 1, S}, OP, 1024},
    };
    for (const RealSystem& s : halfSplit) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0] / 2);
    const RealSystem inKernelSplit[] = {
        {{1, {1215}, 1, S}, IP, 4096},
        {{2, {729, 3}, 1, S}, IP, 2048},
        {{1, {2187}, 1, S}, RealLayout::SeparateBoth, 4096},
        {{1, {2187}, 2, D}, RealLayout::SeparateOutput, 8192},
        {{1, {15625}, 2, D}, OP, 4096},
        {{3, {1215, 3, 2}, 2, S}, OP, 4096},
        {{1, {1215}, 2, S}, IP, 4096, {10, 100, false, 0}},
        {{1, {1215}, 2, S}, OP, 4096, {10, 100, true, 0}},
    };
    for (const RealSystem& s : inKernelSplit) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0]);
}

TEST(RealPowersOfTwo, MatchFftwUpTo2To20) {
    SPEKT_REQUIRE_DEVICE(env);
    for (uint64_t k = 1; k <= 20; k++) {
        uint64_t n = uint64_t{1} << k;
        RealSystem s{{1, {n}, 1, Storage::Single}, RealLayout::InPlace, kSweepLocalMemory};
        uint64_t capacity = kSweepLocalMemory / 8;
        expectRealRoundUnlessComplexRefused(s, n <= capacity ? n : n / 2);
    }
    printf("largest relative L2 error: single %.3e, double %.3e\n", largestNotedError(Storage::Single),
           largestNotedError(Storage::Double));
}

// More systems of the paths real_transform_test.cpp runs once: a 2-D system whose half length
// splits, a Rader length in double out of place and a Bluestein length on a 2-D system.
TEST(RealTransformLong, MoreSplitRaderAndBluesteinSystems) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem halfSplit{{2, {2048, 3}, 1, Storage::Single}, RealLayout::InPlace, 2048};
    expectRealRoundUnlessComplexRefused(halfSplit, halfSplit.shape.lengths[0] / 2);
    const RealSystem cases[] = {
        {{1, {38}, 1, Storage::Double}, RealLayout::OutOfPlace, 0},
        {{2, {47, 6}, 1, Storage::Single}, RealLayout::InPlace, 0},
    };
    for (const RealSystem& s : cases) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0]);
}

// More systems of the table real_transform_test.cpp runs one of each path from: a long packed
// length, packed 3-D and 4-D systems, the extra kernel in double and on a 3-D system.
struct RealCase {
    RealSystem system;
    RealMethod method;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << describe(c.system); }

const RealCase kMoreRealCases[] = {
    {{{1, {1024}, 6, Storage::Single}, RealLayout::InPlace, 0}, RealMethod::InKernelPacked},
    {{{3, {16, 6, 5}, 2, Storage::Double}, RealLayout::InPlace, 0}, RealMethod::InKernelPacked},
    {{{4, {10, 3, 2, 2}, 1, Storage::Single}, RealLayout::OutOfPlace, 0}, RealMethod::InKernelPacked},
    {{{1, {512}, 2, Storage::Double}, RealLayout::OutOfPlace, 4096}, RealMethod::ExtraKernel},
    {{{3, {96, 4, 3}, 1, Storage::Double}, RealLayout::OutOfPlace, 1024}, RealMethod::ExtraKernel},
};

class RealTableLong : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTableLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealCase& c = GetParam();
    RealRoundErrors e = runRealRound(c.system);
    expectRealRoundWithinBound(c.system, e);
    EXPECT_EQ(static_cast<int>(e.method), static_cast<int>(c.method)) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, RealTableLong, ::testing::ValuesIn(kMoreRealCases));

}  // namespace
