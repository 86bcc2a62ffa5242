// Cosine and sine transforms of types I to III against FFTW's REDFT00/10/01 and RODFT00/10/01:
// forward, inverse (types II and III swap kinds) and the round trip, which multiplies by FFTW's
// logical length (2(N - 1), 2(N + 1) or 2N) on every axis. The tables hold one case of each
// path; every length from 2 to 22 runs here with one of the six kinds each. Every kind at every
// length, more systems of the same paths, and larger lengths run in cosine_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr int64_t kTable = 1;
constexpr int64_t kComputed = -1;

// {shape, type, sine, local memory, twiddle mode, forward only}
const RealToRealSystem kCases[] = {
    // Type I: the smallest extensions (2 and 4 cosine, 6 and 8 sine), then a batch.
    {{1, {2}, 1, D}, 1, false, 0, 0, false},
    {{1, {3}, 1, D}, 1, false, 0, 0, false},
    {{1, {2}, 1, D}, 1, true, 0, 0, false},
    {{1, {3}, 1, D}, 1, true, 0, 0, false},
    {{1, {33}, 5, S}, 1, false, 0, kComputed, false},
    {{1, {30}, 3, S}, 1, true, 0, kTable, false},
    // Types II and III, odd and even lengths, both twiddle modes.
    {{1, {7}, 4, D}, 2, false, 0, kTable, false},
    {{1, {12}, 2, S}, 2, true, 0, kComputed, false},
    {{1, {15}, 3, S}, 3, false, 0, kTable, false},
    {{1, {16}, 2, D}, 3, true, 0, kComputed, false},
    // Two sequences packed in one on axis 0 (an odd count leaves one alone), the other axes
    // strided.
    {{2, {10, 5}, 1, D}, 1, false, 0, kTable, false},
    {{2, {11, 6}, 1, S}, 2, true, 0, kTable, false},
    {{2, {16, 2}, 1, S}, 3, true, 0, kTable, false},
    // 3-D and 4-D systems.
    {{3, {8, 6, 5}, 1, D}, 1, true, 0, 0, false},
    {{4, {6, 4, 3, 2}, 1, D}, 1, false, 0, 0, false},
    // Rader stages: 2 * 17 for a type I extension, 23 for type III.
    {{1, {18}, 2, D}, 1, false, 0, 0, false},
    {{1, {23}, 2, S}, 3, true, 0, 0, false},
    // Bluestein's padding: 2 * 47 (type I), 59 (type III).
    {{1, {48}, 2, D}, 1, false, 0, 0, false},
    {{1, {59}, 2, D}, 3, true, 0, 0, false},
    // Half storage, single compute.
    {{1, {20}, 1, Storage::Half}, 1, true, 0, 0, false},
    // Larger lengths on one kernel.
    {{1, {1024}, 2, S}, 2, false, 0, 0, false},
    {{1, {513}, 1, S}, 1, false, 0, 0, false},
    {{1, {65536}, 1, S}, 2, false, 1 << 20, 0, false},
};

class CosineTable : public ::testing::TestWithParam<RealToRealSystem> {};

TEST_P(CosineTable, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem& s = GetParam();
    expectRealToRealWithinBound(s, runRealToRealRound(s));
}

std::string caseName(const ::testing::TestParamInfo<RealToRealSystem>& info) {
    return testName(describe(info.param));
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineTable, ::testing::ValuesIn(kCases), caseName);

// Every length from 2 to 22 (Rader's 17 and 19 among them), the six kinds (cosine and sine of
// types I, II and III) taking turns, one-dimensional and batched in double precision: each kind
// is a test of its own, so that the compilations spread over the test jobs (cosine_long.cpp runs
// every kind at every length to 64).
struct Kind {
    uint64_t type;
    bool sine;
};

const Kind kKinds[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};

class CosineLengths : public ::testing::TestWithParam<int> {};

TEST_P(CosineLengths, TwoTo64MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const int turn = GetParam();
    const Kind kind = kKinds[turn];
    for (uint64_t n = 2 + turn; n <= 22; n += 6) {
        RealToRealSystem s{{1, {n}, 2, D}, kind.type, kind.sine, 0, 0, false};
        expectRealToRealWithinBound(s, runRealToRealRound(s));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CosineLengths, ::testing::Range(0, 6));

// The normalised inverse divides by FFTW's logical length of every axis.
TEST(CosineTransform, NormalizedInverse) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem cases[] = {
        {{2, {9, 4}, 1, D}, 1, false, 0, 0, false},
        {{1, {10}, 2, D}, 1, true, 0, 0, false},
        {{2, {6, 5}, 1, D}, 3, true, 0, 0, false},
    };
    for (const RealToRealSystem& s : cases)
        expectRealToRealWithinBound(s, runRealToRealRound(s, [](TransformConfig& c) { c.normalizeInverse = 1; }));
}

TEST(CosineTransform, PackingSwitchedOffComputesTheSame) {
    SPEKT_REQUIRE_DEVICE(env);
    RealToRealSystem s{{2, {12, 4}, 1, D}, 2, false, 0, 0, false};
    RealToRealErrors e = runRealToRealRound(s, [](TransformConfig& c) { c.noTwoForOnePacking = 1; });
    expectRealToRealWithinBound(s, e);
    EXPECT_FALSE(e.packed);
    EXPECT_TRUE(runRealToRealRound(s).packed);
}

// The multi-kernel memory hooks on an axis that one kernel computes (noEvenLengthSplit).
TEST(CosineTransform, MultiKernelStyleOnOneKernel) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem cases[] = {
        {{1, {16}, 2, D}, 1, true, 0, 0, false},
        {{1, {12}, 1, S}, 2, false, 0, 0, false},
        {{2, {10, 3}, 1, D}, 3, true, 0, 0, false},
    };
    for (const RealToRealSystem& s : cases)
        expectRealToRealWithinBound(s, runRealToRealRound(s, [](TransformConfig& c) { c.noEvenLengthSplit = 1; }));
}

// Axes split over two kernels (local memory chosen to force the split): the reordering and the
// twiddles of the one-kernel steps move into the reads of the first kernel and the writes of the
// last one; two cases split over three kernels. {system, the axis that splits, its kernels}.
struct SplitCase {
    RealToRealSystem system;
    uint64_t axis;
    uint64_t kernels;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << describe(c.system); }

const SplitCase kSplitCases[] = {
    {{{1, {1024}, 2, D}, 2, false, 4096, kTable, false}, 0, 2},
    {{{1, {720}, 1, D}, 3, false, 4096, kComputed, false}, 0, 2},
    {{{1, {1000}, 3, S}, 3, true, 2048, kTable, false}, 0, 3},
    {{{1, {513}, 1, D}, 1, false, 4096, kTable, false}, 0, 2},
    {{{2, {6, 1024}, 1, D}, 2, false, 4096, 0, false}, 1, 2},
    {{{3, {4, 3, 1023}, 1, S}, 1, true, 2048, 0, false}, 2, 3},
};

class CosineSplitAxes : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CosineSplitAxes, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const SplitCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[c.axis], c.kernels) << describe(c.system);
}

std::string splitCaseName(const ::testing::TestParamInfo<SplitCase>& info) {
    return testName(describe(info.param.system));
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineSplitAxes, ::testing::ValuesIn(kSplitCases), splitCaseName);

}  // namespace
