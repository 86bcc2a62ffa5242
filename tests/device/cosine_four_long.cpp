// Long sweeps of the type-IV cosine and sine transforms against FFTW's REDFT11 and RODFT11:
// both kinds at every length up to 200, and powers of two and composite lengths up to 2^16 on
// one kernel (local memory fixed so that the whole axis fits one kernel, unless a CPU device's
// bound on a group's private values splits it) and split over several, and more systems of the
// paths cosine_four_test.cpp runs once (cosine_long.cpp runs the split ones).
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "real_to_real_harness.h"

namespace {

constexpr uint64_t kOneKernelMemory = 1 << 20;

class CosineFourLongLengths : public ::testing::TestWithParam<uint64_t> {};

TEST_P(CosineFourLongLengths, BothKindsMatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    for (bool sine : {false, true}) {
        RealToRealSystem s{{1, {GetParam()}, 3, Storage::Double}, 4, sine, 0, 0, true};
        expectRealToRealWithinBound(s, runRealToRealRound(s));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, CosineFourLongLengths, ::testing::Range<uint64_t>(2, 201));

struct LongCase {
    uint64_t n;
    Storage storage;
    bool sine;
    int64_t twiddleTable;
    // Two kernels on a CPU device: its one-kernel group is above the bound on private values
    // (PoCL's frame: 6.0 MiB for 65536 in double, 5.6 MiB for 59049 in single).
    bool splitOnCpu = false;
};

const LongCase kLongCases[] = {
    {2048, Storage::Single, false, -1},  {4096, Storage::Single, true, 1},    {8192, Storage::Double, false, 1},
    {16384, Storage::Single, true, -1},  {32768, Storage::Single, false, 1},  {65536, Storage::Single, true, -1},
    {65536, Storage::Double, false, 1, true}, {12288, Storage::Single, false, -1}, {2835, Storage::Double, true, 1},
    {10000, Storage::Single, true, 1},   {30000, Storage::Double, false, -1}, {59049, Storage::Single, false, 1, true},
    {19683, Storage::Double, true, -1},
};

class CosineFourLongTable : public ::testing::TestWithParam<LongCase> {};

TEST_P(CosineFourLongTable, OneKernelMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const LongCase& c = GetParam();
    RealToRealSystem s{{1, {c.n}, 2, c.storage}, 4, c.sine, kOneKernelMemory, c.twiddleTable, false};
    RealToRealErrors e = runRealToRealRound(s);
    expectRealToRealWithinBound(s, e);
    EXPECT_EQ(e.uploads[0], c.splitOnCpu && testDeviceIsCpu(env) ? 2u : 1u) << describe(s);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourLongTable, ::testing::ValuesIn(kLongCases));

// Lengths split over two and three kernels by a small local memory.
class CosineFourLongSplit : public ::testing::TestWithParam<LongCase> {};

TEST_P(CosineFourLongSplit, SplitAxisMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const LongCase& c = GetParam();
    RealToRealSystem s{{1, {c.n}, 2, c.storage}, 4, c.sine, 8192, c.twiddleTable, false};
    RealToRealErrors e = runRealToRealRound(s);
    expectRealToRealWithinBound(s, e);
    EXPECT_GE(e.uploads[0], 2u) << describe(s);
}

const LongCase kSplitCases[] = {
    {65536, Storage::Single, false, -1}, {65536, Storage::Double, true, 1}, {1 << 18, Storage::Single, true, 1},
    {59049, Storage::Single, false, 1},  {30030, Storage::Double, false, -1}, {100000, Storage::Single, true, -1},
    // 65535 needs two kernels even with 1 MiB; 59049 in double runs here because in one kernel
    // with 1 MiB of local memory its odd-length steps crash inside PoCL's CPU driver (the
    // multi-kernel form on one kernel and single precision run).
    {65535, Storage::Single, false, 1},  {59049, Storage::Double, true, -1},
};

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourLongSplit, ::testing::ValuesIn(kSplitCases));

// More systems of the default table's paths, none of them packed: both twiddle modes of the
// other kind, a Bluestein 2-D system, a batch of single sequences, 2-D and 3-D systems.
constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;

const RealToRealSystem kMoreSystems[] = {
    {{1, {1024}, 1, S}, 4, true, 0, -1, false},     {{1, {4096}, 2, D}, 4, true, 65536, 1, false},
    {{1, {360}, 2, D}, 4, true, 0, -1, false},      {{2, {59, 3}, 2, S}, 4, true, 0, 1, false},
    {{1, {64}, 7, S}, 4, true, 0, 0, false},        {{2, {30, 7}, 1, S}, 4, false, 0, 1, false},
    {{3, {10, 6, 4}, 1, D}, 4, false, 0, -1, false}, {{3, {8, 8, 8}, 1, S}, 4, true, 0, 1, false},
};

class CosineFourTableLong : public ::testing::TestWithParam<RealToRealSystem> {};

TEST_P(CosineFourTableLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem& s = GetParam();
    RealToRealErrors e = runRealToRealRound(s);
    expectRealToRealWithinBound(s, e);
    for (uint64_t a = 0; a < s.shape.dims; a++) EXPECT_EQ(e.uploads[a], 1u) << describe(s);
    EXPECT_FALSE(e.packed) << describe(s);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourTableLong, ::testing::ValuesIn(kMoreSystems));

}  // namespace

namespace {

// Strided Bluestein axes split over two kernels with a local memory that would hold one padded
// sequence (so the tables must come from a transform split alike), on axes 1 and 2, both kinds,
// the odd and the even method, the sizes of the precision samples among them.
struct StridedBluesteinCase {
    RealToRealSystem system;
    uint64_t axis;  // the Bluestein axis, split in two
};

const StridedBluesteinCase kStridedBluestein[] = {
    {{{2, {8, 1213}, 1, Storage::Double}, 4, false, 160000, 0, false}, 1},
    {{{2, {8, 1213}, 1, Storage::Double}, 4, true, 65536, 1, false}, 1},
    {{{2, {8, 4099}, 1, Storage::Single}, 4, false, 160000, 0, false}, 1},
    {{{2, {8, 4099}, 1, Storage::Single}, 4, true, 131072, -1, false}, 1},
    {{{2, {6, 2426}, 1, Storage::Double}, 4, false, 65536, -1, false}, 1},
    {{{2, {4, 8198}, 2, Storage::Single}, 4, true, 160000, 1, false}, 1},
    {{{3, {4, 3, 1213}, 1, Storage::Double}, 4, true, 65536, 1, false}, 2},
    {{{3, {2, 3, 4099}, 1, Storage::Single}, 4, false, 160000, -1, false}, 2},
    {{{3, {3, 2, 1031}, 2, Storage::Double}, 4, false, 40000, 0, false}, 2},
};

void PrintTo(const StridedBluesteinCase& c, std::ostream* os) { *os << describe(c.system); }

class CosineFourLongStridedBluestein : public ::testing::TestWithParam<StridedBluesteinCase> {};

TEST_P(CosineFourLongStridedBluestein, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const StridedBluesteinCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[c.axis], 2u) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourLongStridedBluestein, ::testing::ValuesIn(kStridedBluestein));

}  // namespace
