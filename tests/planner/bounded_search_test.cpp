// Every search of the planner ends, whatever the lengths and bounds it is
// given: the Bluestein length search and the smooth-length search give the
// answer of a plain step-by-one search where that one ends quickly, and an
// answer (or 0, "none") at once where it would run for hours; the helpers
// stay exact at the ends of the 64-bit range.
#include <gtest/gtest.h>

#include <cstdint>

#include "planner/bluestein_length.h"
#include "planner/planner_math.h"
#include "planner/register_table.h"
#include "planner_fixture.h"

using namespace plannertest;

namespace {

constexpr uint64_t kAll = ~uint64_t(0);

bool fitsOneKernelOracle(uint64_t m, bool doubleDouble) {
    int64_t e[planner::kRadixSlots];
    if (planner::splitSmallPrimes(m, 8, e, planner::kRadixSlots) != 1) return false;
    return planner::registerTable(e, doubleDouble).valid;
}

// The search as it was written first: one candidate after the other.
uint64_t steppingBluesteinSearch(uint64_t L, uint64_t capacity, bool doubleDouble) {
    uint64_t minimum = 2 * L - 1;
    for (uint64_t m = minimum;;) {
        uint64_t p2 = planner::nextPowerOfTwo(m);
        uint64_t candidate = p2;
        if (L >= planner::kBluesteinPow2OnlyBelow) {
            bool wellBelow = (double)m < planner::kBluesteinKeepFraction * (double)p2;
            if (wellBelow || (p2 > capacity && minimum <= capacity)) candidate = m;
        }
        if (fitsOneKernelOracle(candidate, doubleDouble)) return candidate;
        m = candidate + 1;
    }
}

uint64_t steppingSmoothLength(uint64_t minimum, uint64_t maxPrime) {
    uint64_t m = minimum;
    while (!planner::hasOnlyPrimesBelow(m, maxPrime + 1)) m++;
    return m;
}

TEST(BoundedSearch, BluesteinSearchGivesTheSteppingAnswer) {
    const uint64_t capacities[] = {64, 4096};
    for (uint64_t capacity : capacities)
        for (bool dd : {false, true})
            for (uint64_t L = 1; L < 3000; L += (L < 300 ? 1 : 7))
                ASSERT_EQ(planner::bluesteinSearch(L, capacity, dd), steppingBluesteinSearch(L, capacity, dd))
                    << "L " << L << " capacity " << capacity << " double-double " << dd;
}

TEST(BoundedSearch, SmoothLengthGivesTheSteppingAnswer) {
    for (uint64_t maxPrime : {2, 3, 5, 7, 11, 13, 97})
        for (uint64_t m = 1; m < 2000; m += 3)
            ASSERT_EQ(planner::smoothLengthAtLeast(m, maxPrime), steppingSmoothLength(m, maxPrime))
                << m << " primes up to " << maxPrime;
}

bool smoothUpTo(uint64_t m, uint64_t maxPrime) { return planner::hasOnlyPrimesBelow(m, maxPrime + 1); }

struct FarRow {
    const char* name;
    uint64_t L;
    uint64_t longest;  // 0: no bound
    bool found;
};

// The stepping search took 1.9 s for 2^32 + 1 and never ended for 2^40 + 1.
const FarRow kFarRows[] = {
    {"2^32 + 1", (uint64_t(1) << 32) + 1, 0, true},
    {"2^40 + 1", (uint64_t(1) << 40) + 1, 0, true},
    {"2^61 - 1", (uint64_t(1) << 61) - 1, 0, true},
    {"2^40 + 1 in a plan of at most 2^41", (uint64_t(1) << 40) + 1, uint64_t(1) << 41, false},
    {"2^40 + 1 in a plan of at most 2^42", (uint64_t(1) << 40) + 1, uint64_t(1) << 42, true},
};

TEST(BoundedSearch, FarSearchesEnd) {
    for (const FarRow& row : kFarRows) {
        uint64_t padded = planner::bluesteinSearch(row.L, 8192, false, row.longest);
        EXPECT_EQ(padded != 0, row.found) << row.name;
        if (!row.found) continue;
        EXPECT_GE(padded, 2 * row.L - 1) << row.name;
        EXPECT_TRUE(smoothUpTo(padded, 7)) << row.name;
        if (row.longest != 0) {
            EXPECT_LE(padded, row.longest) << row.name;
        }
    }
    const uint64_t far = (uint64_t(1) << 41) + 1;
    for (uint64_t maxPrime : {2, 3, 13, 1000, 1000003}) {
        uint64_t m = planner::smoothLengthAtLeast(far, maxPrime);
        EXPECT_GE(m, far) << maxPrime;
        EXPECT_TRUE(smoothUpTo(m, maxPrime)) << maxPrime;
    }
    EXPECT_EQ(planner::smoothLengthAtLeast(far, 2), uint64_t(1) << 42);
    EXPECT_EQ(planner::smoothLengthAtLeast(far, kAll), far);
    EXPECT_EQ(planner::smoothLengthAtLeast(far, 2, uint64_t(1) << 41), 0u);
}

TEST(BoundedSearch, HelpersAtTheEndsOfTheRange) {
    EXPECT_EQ(planner::nextPowerOfTwo(uint64_t(1) << 63), uint64_t(1) << 63);
    EXPECT_EQ(planner::nextPowerOfTwo((uint64_t(1) << 63) + 1), 0u);
    EXPECT_EQ(planner::nextPowerOfTwo(kAll), 0u);
    // Trial division stops at the square root of what is left, whatever the
    // limit: a prime is judged by itself.
    const uint64_t prime = 1000000007;
    EXPECT_FALSE(planner::hasOnlyPrimesBelow(prime, prime));
    EXPECT_TRUE(planner::hasOnlyPrimesBelow(prime, prime + 1));
    EXPECT_TRUE(planner::hasOnlyPrimesBelow(prime * 64, kAll));
    int64_t e[planner::kRadixSlots];
    EXPECT_EQ(planner::splitSmallPrimes(prime * 5, kAll, e, planner::kRadixSlots), 1u);
    EXPECT_EQ(e[5], 1);
    EXPECT_EQ(planner::splitSmallPrimes(prime * 5, prime, e, planner::kRadixSlots), prime);
    EXPECT_EQ(planner::splitSmallPrimes(4294967291ull * 13, 100, e, planner::kRadixSlots), 4294967291ull);
    EXPECT_EQ(e[13], 1);
}

// Axes whose Bluestein length no plan holds end with 3002 at once.
TEST(BoundedSearch, PlannerRefusesBluesteinLengthsNoPlanHolds) {
    // "other": 32768 bytes of local memory, 4096 single elements per kernel,
    // so no plan holds more than 2^36 elements; 2^35 + 1 = 3 * 11453246123
    // needs Bluestein's algorithm at more than 2^36.
    PlannedApp app(config1d((uint64_t(1) << 35) + 1), vendorRow("other"));
    ASSERT_EQ(app.result, kResultSuccess);
    EXPECT_EQ(app.planAll(0), kResultNoDecomposition);
    EXPECT_EQ(app.app.usesBluestein[0], 1u);
}

// Inputs the configuration fuzz target found, each of which once kept the
// planner in a loop: the plan ends, with the code the row names.
struct CallerBoundRow {
    const char* name;
    TransformConfig config;
    uint64_t localMemory;
    uint64_t maxWorkGroupSize;  // of the device
    ResultCode expected;
};

TransformConfig withCallerBounds(TransformConfig c, uint64_t firstRaderPrime, uint64_t multiplyBound,
                                 uint64_t maxWorkGroupSize) {
    c.firstRaderPrime = firstRaderPrime;
    c.raderMultiplyBound = multiplyBound;
    c.maxWorkGroupSize = maxWorkGroupSize;
    return c;
}

const CallerBoundRow kCallerBoundRows[] = {
    // The prime scans started at firstRaderPrime and stepped only past non-divisors.
    {"firstRaderPrime 1, 24576 points", withCallerBounds(config1d(24576), 1, 0, 0), 1024, 256,
     kResultNoDecomposition},
    {"firstRaderPrime 1, 1024 points", withCallerBounds(config1d(1024), 1, 0, 0), 1024, 256, kResultSuccess},
    // The Rader-by-multiplication scan stepped through every integer below the bound.
    {"raderMultiplyBound near 2^32 with the prime 97",
     withCallerBounds(config2d(97, 8), 0, 4278190080ull, uint64_t(1) << 48), 1024, 256, kResultSuccess},
    // A prime of 17196581357 went to Rader by multiplication (its p - 1
    // elements far beyond the shared memory) and the budget wrapped round.
    {"raderMultiplyBound 2^63 with a prime of 1.7e10",
     withCallerBounds(config2d(4099, 17196581357ull), 0, uint64_t(1) << 63, 0), 65536, 0, kResultNoDecomposition},
    // A forced padded length is taken as it is: the decomposition then
    // stepped through 2^48 thread counts.
    {"forcedPaddedLength 2^48 for 4099 points",
     [] {
         TransformConfig c = config1d(4099);
         c.forcedPaddedLength = uint64_t(1) << 48;
         return c;
     }(),
     65536, 1024, kResultShapeTooLarge},
};

TEST(BoundedSearch, CallerBoundsDoNotStretchTheScans) {
    for (const CallerBoundRow& r : kCallerBoundRows) {
        DeviceRow device = vendorRow("other");
        device.localMemory = r.localMemory;
        device.maxWorkGroupSize = r.maxWorkGroupSize;
        PlannedApp app(r.config, device);
        ASSERT_EQ(app.result, kResultSuccess) << r.name;
        EXPECT_GE(app.cfg().firstRaderPrime, 2u) << r.name;
        EXPECT_EQ(app.planAll(0), r.expected) << r.name;
    }
}

struct TempRow {
    const char* name;
    uint64_t callerBytes;  // 0: the library's buffer
    uint64_t offset;
    ResultCode expected;
};

// 8192 on two kernels needs 8192 * 8 bytes of temporary buffer behind its offset.
const TempRow kTempRows[] = {
    {"caller's exact size", 8192 * 8, 0, kResultSuccess},
    {"caller's exact size behind an offset", 8192 * 8, 64, kResultTempBufferTooSmall},
    {"caller's size with room for the offset", 8192 * 8 + 64, 64, kResultSuccess},
    {"library's buffer grows by the offset", 0, 64, kResultSuccess},
};

TEST(BoundedSearch, TemporaryBufferHoldsItsOffset) {
    for (const TempRow& r : kTempRows) {
        TransformConfig c = config1d(8192);
        uint64_t sizes[] = {r.callerBytes};
        if (r.callerBytes != 0) {
            c.callerTempBuffer = 1;
            c.tempBufferSizes = sizes;
        }
        c.tempBufferOffset = r.offset;
        PlannedApp app(c, vendorRow("other"));
        ASSERT_EQ(app.planAll(0), r.expected) << r.name;
        if (r.expected != kResultSuccess) continue;
        EXPECT_EQ(app.inverse().tempBufferBytes, 8192u * 8) << r.name;
        if (r.callerBytes == 0) {
            EXPECT_EQ(app.cfg().tempBufferSizes[0], 8192u * 8 + r.offset) << r.name;
        }
    }
}

}  // namespace
