// Long sweep: every 1-D length from 2 to 4096 whose prime factors are all radices (at most 13),
// single and double precision, forward and inverse against FFTW; and more systems of the paths
// transform_table_test.cpp runs once (batched, normalised, 2-D to 4-D; its other 1-D lengths of
// one transform are in the sweep).
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "device_harness.h"

namespace {

constexpr uint64_t kLargestLength = 4096;
constexpr uint64_t kLargestRadixPrime = 13;

bool radixLength(uint64_t n) {
    for (uint64_t p = 2; p <= kLargestRadixPrime; p++)
        while (n % p == 0) n /= p;
    return n == 1;
}

void sweep(Storage storage) {
    for (uint64_t n = 2; n <= kLargestLength; n++) {
        if (!radixLength(n)) continue;
        DeviceSystem s{1, {n}, 1, storage};
        RoundErrors e = runRound(s);
        ASSERT_EQ(e.created, kResultSuccess) << describe(s);
        ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
        double bound = transformErrorBound(storedPrecision(storage), n);
        EXPECT_LE(e.forward, bound) << describe(s);
        EXPECT_LE(e.inverse, bound) << describe(s);
    }
}

TEST(TransformSweep, EveryRadixLengthSingle) {
    SPEKT_REQUIRE_DEVICE(env);
    sweep(Storage::Single);
    printf("largest relative L2 error, single: %.3e\n", largestNotedError(Storage::Single));
}

TEST(TransformSweep, EveryRadixLengthDouble) {
    SPEKT_REQUIRE_DEVICE(env);
    sweep(Storage::Double);
    printf("largest relative L2 error, double: %.3e\n", largestNotedError(Storage::Double));
}

struct TableCase {
    DeviceSystem system;
    bool normalize;
};

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;

const TableCase kMoreSystems[] = {
    {{1, {343}, 2, S}, false},          {{1, {1024}, 8, S}, false},       {{1, {2048}, 2, D}, true},
    {{1, {35}, 1, Storage::DoubleCompute}, true},                         {{2, {32, 32}, 2, S}, true},
    {{3, {7, 12, 10}, 2, S}, true},     {{3, {8, 8, 8}, 1, D}, false},    {{4, {4, 6, 2, 5}, 1, S}, false},
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << describe(c.system) << (c.normalize ? " normalized" : ""); }

class TransformTableLong : public ::testing::TestWithParam<TableCase> {};

TEST_P(TransformTableLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const TableCase& c = GetParam();
    RoundErrors e = runRound(c.system, [&c](TransformConfig& cfg) { cfg.normalizeInverse = c.normalize; });
    expectRoundWithinBound(c.system, e);
}

INSTANTIATE_TEST_SUITE_P(Systems, TransformTableLong, ::testing::ValuesIn(kMoreSystems));

// Both twiddle modes on a longer axis than the default dispatch tests take.
TEST(TwiddleModesLong, BothModesMatchFftwOn4096) {
    SPEKT_REQUIRE_DEVICE(env);
    expectBothTwiddleModesMatchFftw({1, {4096}, 1, S});
}

// More short transforms held whole by work-items (sequence_per_item_test.cpp runs one of each
// path): a double length of a single case, longer sequences of several items, 2-D and 3-D
// systems.
struct PerItemCase {
    DeviceSystem system;
    int64_t choice;  // sequencePerItemDirect
};

void PrintTo(const PerItemCase& c, std::ostream* os) { *os << describe(c.system) << " choice " << c.choice; }

const PerItemCase kMorePerItem[] = {
    {{1, {8}, 1000, D}, 1},  {{1, {32}, 1000, S}, 1}, {{1, {128}, 100, S}, 1},   {{1, {48}, 50, S}, 1},
    {{1, {24}, 333, D}, 1},  {{2, {64, 5}, 3, S}, 1}, {{3, {16, 3, 5}, 2, S}, 1},
};

class SequencePerItemLong : public ::testing::TestWithParam<PerItemCase> {};

TEST_P(SequencePerItemLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const PerItemCase& c = GetParam();
    int64_t choice = c.choice;
    RoundErrors e = runRound(c.system, [choice](TransformConfig& cfg) {
        cfg.sequencePerItemDirect = choice;
        cfg.normalizeInverse = 1;
    });
    expectRoundWithinBound(c.system, e);
}

INSTANTIATE_TEST_SUITE_P(Systems, SequencePerItemLong, ::testing::ValuesIn(kMorePerItem));

}  // namespace
