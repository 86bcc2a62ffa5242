// Long sweeps of the cosine and sine transforms of types I to III against FFTW's r2r kinds:
// every kind at every length from 2 to 64 in double precision (one-dimensional and batched, and
// packed two sequences in one on a 2-D system), powers of two and composite lengths up to 2^16
// in single precision (one kernel for types II and III), more axes split over two and three
// kernels, and the systems of the default tables' paths that run there once.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr int64_t kTable = 1;
constexpr int64_t kComputed = -1;

// The test device's local memory (PoCL: 1 MiB).
constexpr uint64_t kOneKernelLocalMemory = uint64_t(1) << 20;

struct Kind {
    uint64_t type;
    bool sine;
};

const Kind kKinds[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};

class CosineEveryLength : public ::testing::TestWithParam<uint64_t> {};

TEST_P(CosineEveryLength, EveryKindMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const uint64_t n = GetParam();
    for (const Kind& k : kKinds) {
        const RealToRealSystem cases[] = {
            {{1, {n}, 3, D}, k.type, k.sine, 0, 0, false},
            {{2, {n, 4}, 1, D}, k.type, k.sine, 0, 0, false},
        };
        for (const RealToRealSystem& s : cases) expectRealToRealWithinBound(s, runRealToRealRound(s));
    }
}

INSTANTIATE_TEST_SUITE_P(TwoTo64, CosineEveryLength, ::testing::Range<uint64_t>(2, 65));

const uint64_t kLongLengths[] = {
    128,  256,  512,  1024, 2048, 4096, 8192, 16384, 32768, 65536,  // powers of two
    243,  625,  2401, 1296, 3000, 6561, 10000, 15625, 46656,  // composites
};

class CosineOneKernelLengths : public ::testing::TestWithParam<uint64_t> {};

// Types II and III keep every length on one kernel, except where a CPU device's bound on a
// group's private values splits it (46656: one group of 3888 items); the type I extensions
// (2N -+ 2) of the longer lengths split where the planner's thresholds and that bound say. The
// sine type I extension of 2^16 is 2 * 65537, Bluestein's padding on a split axis.
uint64_t expectedTypeTwoThreeUploads(uint64_t n, bool cpu) { return n == 46656 && cpu ? 2 : 1; }

TEST_P(CosineOneKernelLengths, EveryKindMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const uint64_t n = GetParam();
    const bool cpu = testDeviceIsCpu(env);
    for (const Kind& k : kKinds) {
        RealToRealSystem s{{1, {n}, 2, S}, k.type, k.sine, kOneKernelLocalMemory, 0, false};
        RealToRealErrors e = runRealToRealRound(s);
        expectRealToRealWithinBound(s, e);
        if (k.type == 1 && k.sine && n == 65536) {
            EXPECT_TRUE(e.bluestein[0]) << describe(s);
            EXPECT_GE(e.uploads[0], 2u) << describe(s);
        }
        if (k.type != 1) {
            EXPECT_EQ(e.uploads[0], expectedTypeTwoThreeUploads(n, cpu)) << describe(s);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UpTo2To16, CosineOneKernelLengths, ::testing::ValuesIn(kLongLengths));

TEST(CosineSplitAxesLong, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem cases[] = {
        {{1, {4096}, 2, D}, 2, false, 8192, 1, false},  {{1, {4096}, 2, D}, 3, true, 8192, -1, false},
        {{1, {3000}, 1, S}, 2, true, 4096, 1, false},   {{1, {2187}, 1, S}, 3, false, 4096, -1, false},
        {{1, {2049}, 1, D}, 1, false, 8192, 1, false},  {{1, {2047}, 1, D}, 1, true, 8192, -1, false},
        {{2, {3, 4096}, 2, S}, 2, false, 4096, 0, false}, {{2, {4096, 3}, 1, S}, 3, true, 4096, 0, false},
        {{3, {2, 1025, 3}, 1, D}, 1, false, 4096, 0, false}, {{3, {2, 3, 1023}, 1, D}, 1, true, 4096, 0, false},
        {{1, {65536}, 1, S}, 2, false, 8192, 0, false},  {{1, {65536}, 1, S}, 3, true, 4096, 0, false},
    };
    for (const RealToRealSystem& s : cases) {
        RealToRealErrors e = runRealToRealRound(s);
        expectRealToRealWithinBound(s, e);
        uint64_t most = 0;
        for (uint64_t u : e.uploads) most = std::max(most, u);
        EXPECT_GE(most, 2u) << describe(s);
    }
}

// More systems of the paths cosine_test.cpp runs once: packed 2-D systems of every type, 3-D
// systems, Rader and Bluestein lengths of the other types, half storage of type II, a longer
// type III axis. {shape, type, sine, local memory, twiddle mode, forward only}
const RealToRealSystem kMoreSystems[] = {
    {{2, {9, 4}, 1, S}, 1, true, 0, kComputed, false},
    {{2, {20, 3}, 2, D}, 2, false, 0, kComputed, false},
    {{2, {14, 7}, 1, D}, 3, false, 0, kComputed, false},
    {{3, {6, 10, 4}, 2, S}, 2, false, 0, 0, false},
    {{3, {5, 4, 9}, 1, D}, 3, true, 0, 0, false},
    {{1, {16}, 1, S}, 1, true, 0, 0, false},
    {{2, {19, 3}, 1, D}, 2, false, 0, 0, false},
    {{2, {59, 3}, 1, D}, 2, false, 0, 0, false},
    {{1, {47}, 1, S}, 1, true, 0, 0, false},
    {{1, {24}, 2, Storage::Half}, 2, false, 0, 0, false},
    {{1, {1000}, 1, D}, 3, true, 0, 0, false},
};

std::string systemName(const RealToRealSystem& s) {
    return testName(describe(s));
}

class CosineTableLong : public ::testing::TestWithParam<RealToRealSystem> {};

TEST_P(CosineTableLong, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem& s = GetParam();
    expectRealToRealWithinBound(s, runRealToRealRound(s));
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineTableLong, ::testing::ValuesIn(kMoreSystems),
                         [](const auto& info) { return systemName(info.param); });

// More split axes of the paths the default split tables (cosine_test.cpp and
// cosine_four_split_test.cpp) run once: {system, the axis that splits, its kernels}.
struct SplitCase {
    RealToRealSystem system;
    uint64_t axis;
    uint64_t kernels;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << describe(c.system); }

const SplitCase kMoreSplitCases[] = {
    {{{1, {1024}, 1, S}, 2, true, 2048, kComputed, false}, 0, 2},
    {{{1, {511}, 2, S}, 1, true, 2048, kComputed, false}, 0, 2},
    {{{2, {5, 768}, 1, S}, 3, true, 2048, 0, false}, 1, 2},
    {{{2, {4, 257}, 1, D}, 1, false, 4096, 0, false}, 1, 2},
    {{{3, {512, 3, 2}, 1, D}, 2, true, 4096, 0, false}, 0, 2},
    // type IV
    {{{1, {8192}, 2, S}, 4, true, 4096, kTable, false}, 0, 2},
    {{{1, {2048}, 2, D}, 4, false, 4096, kTable, false}, 0, 2},
    {{{3, {4, 3, 2048}, 1, S}, 4, true, 4096, kComputed, false}, 2, 2},
};

class CosineSplitAxesTableLong : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CosineSplitAxesTableLong, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const SplitCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[c.axis], c.kernels) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineSplitAxesTableLong, ::testing::ValuesIn(kMoreSplitCases),
                         [](const auto& info) { return systemName(info.param.system); });

// Lengths whose transformed length (2N - 2, 2N + 2 or N) has a large prime factor, every kind in
// single and double with local memory small enough to split the padded length over two or three
// kernels; 3000, 5000, 6000 and 7000 are the precision samples' lengths. Every system passes the
// bound; where the planner takes Bluestein's padding on a split axis, the case is counted, and
// every kind meets some.
TEST(CosineBluesteinSplitLong, EveryKindMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const uint64_t lengths[] = {46, 47, 59, 83, 107, 166, 167, 263, 524, 1030, 1031, 1032, 3000, 5000, 6000, 7000};
    for (const Kind& k : kKinds) {
        uint64_t splitBluestein = 0;
        for (uint64_t n : lengths) {
            for (Storage storage : {S, D}) {
                RealToRealSystem s{{1, {n}, 1, storage}, k.type, k.sine, storage == S ? 2048u : 4096u, 0, false};
                RealToRealErrors e = runRealToRealRound(s);
                expectRealToRealWithinBound(s, e);
                if (e.bluestein[0] && e.uploads[0] >= 2) splitBluestein++;
            }
        }
        EXPECT_GE(splitBluestein, 8u) << (k.sine ? "sine " : "cosine ") << k.type;
    }
}

}  // namespace
