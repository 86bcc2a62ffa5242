// Register table, inner registers of Rader primes and radix composition:
// exact values from small prime exponents.
#include <gtest/gtest.h>

#include <vector>

#include "planner/planner_math.h"
#include "planner/register_table.h"
#include "planner/upload_decomposition.h"

using namespace spekt::internal;

namespace {

using planner::RegisterTable;

// Pins exact results of the planner's register and radix arithmetic, without planning an
// application. splitSmallPrimes turns a length into an array of prime exponents indexed by the
// prime, registerTable derives the registers per radix from it, and composeRadices rewrites the
// same array into stage counts with the help of that table. The table therefore has to be built
// before the composition. innerRegisters is tested on its own, as it takes the inner length
// directly. Expected arrays list only their nonzero slots.
RegisterTable tableOf(uint64_t length, bool doubleDouble = false) {
    int64_t e[planner::kRadixSlots];
    planner::splitSmallPrimes(length, doubleDouble ? 11 : 17, e, planner::kRadixSlots);
    return planner::registerTable(e, doubleDouble);
}

struct RegisterCase {
    uint64_t length;
    bool doubleDouble;
    std::vector<std::pair<int, int64_t>> entries;  // radix -> registers (others must be 0)
    int64_t minimum, maximum;
    bool valid;
};

// A composite radix is expected with the smallest count among its prime factors: for length 1000,
// radix 2 has 8 registers and radix 5 has 10, so radix 10 gets 8.
TEST(RegisterTable, EntriesFollowTheBaseCounts) {
    const std::vector<RegisterCase> cases = {
        {1, false, {}, 2, 2, true},
        {2, false, {{2, 2}}, 2, 2, true},
        {4, false, {{2, 4}, {4, 4}}, 4, 4, true},
        {8, false, {{2, 8}, {4, 8}, {8, 8}}, 8, 8, true},
        {16, false, {{2, 4}, {4, 4}}, 4, 4, true},
        {32, false, {{2, 8}, {4, 8}, {8, 8}}, 8, 8, true},
        {1024, false, {{2, 8}, {4, 8}, {8, 8}}, 8, 8, true},
        {15, false, {{3, 15}, {5, 15}, {15, 15}}, 15, 15, true},
        {6, false, {{2, 6}, {3, 6}, {6, 6}}, 6, 6, true},
        {12, false, {{2, 12}, {3, 12}, {4, 12}, {6, 12}, {12, 12}}, 12, 12, true},
        {36, false, {{2, 6}, {3, 6}, {6, 6}}, 6, 6, true},                         // e2 = e3
        {72, false, {{2, 12}, {3, 12}, {4, 12}, {6, 12}, {12, 12}}, 12, 12, true},  // e2 != e3
        {22, false, {{2, 10}, {11, 11}}, 10, 11, true},
        {26, false, {{2, 12}, {4, 12}, {13, 13}}, 12, 13, true},
        {33, false, {{3, 9}, {9, 9}, {11, 11}}, 9, 11, true},
        {360, false, {{2, 12}, {3, 12}, {4, 12}, {5, 10}, {6, 12}, {10, 10}, {12, 12}, {15, 10}}, 10, 12, true},
        {1000, false, {{2, 8}, {4, 8}, {8, 8}, {5, 10}, {10, 8}}, 8, 10, true},
        {5040, false, {{2, 16}, {4, 16}, {8, 16}, {16, 16}, {3, 12}, {5, 15}, {7, 14}, {6, 12}, {10, 15}, {14, 14}, {15, 12}, {12, 12}},
         12, 16, true},
        {210, false, {{2, 14}, {3, 15}, {5, 15}, {7, 14}, {6, 14}, {10, 14}, {14, 14}, {15, 15}}, 14, 15, true},
        // double-double: 11 and 13 are not radices, other base counts
        {45, true, {{3, 3}, {5, 5}, {15, 3}}, 3, 5, true},
        {45, false, {{3, 15}, {5, 15}, {15, 15}}, 15, 15, true},
        {20, true, {{2, 4}, {4, 4}, {5, 5}, {10, 4}}, 4, 5, true},
        {56, true, {{2, 8}, {4, 8}, {8, 8}, {7, 7}, {14, 7}}, 7, 8, true},
    };
    for (const RegisterCase& c : cases) {
        RegisterTable t = tableOf(c.length, c.doubleDouble);
        std::vector<int64_t> expected(planner::kRadixSlots, 0);
        for (auto& e : c.entries) expected[e.first] = e.second;
        std::vector<int64_t> actual(t.perRadix, t.perRadix + planner::kRadixSlots);
        // Slots 0 and 1 are no radices, so their actual values are copied and the comparison
        // covers radix 2 upwards. Comparing whole arrays also catches a radix that has registers
        // but should not.
        expected[0] = actual[0];
        expected[1] = actual[1];
        EXPECT_EQ(actual, expected) << "length " << c.length << (c.doubleDouble ? " double-double" : "");
        // The bounds are not simply taken from the entries: length 1 has none and still expects 2
        // for both.
        EXPECT_EQ(t.minimum, c.minimum) << c.length;
        EXPECT_EQ(t.maximum, c.maximum) << c.length;
        EXPECT_EQ(t.valid, c.valid) << c.length;
    }
}

// Each row of the table above expects a valid result, so length 55 is the case that pins the
// rejecting side. For 1260 the bounds are 12 and 15, and 15 is below 24.
TEST(RegisterTable, ValidOnlyWhenTheLargestCountStaysBelowTwiceTheSmallest) {
    // 14 = 2 * 7 gives 14 registers for both radices; 7 * 11 gives 7 and
    // 11 (11 < 14).
    EXPECT_TRUE(tableOf(14).valid);
    EXPECT_TRUE(tableOf(77).valid);
    // 9 * 7 * 5 * 2 * 2: R2 12, R3 12, R5 15, R7 14 -> valid; a length with
    // 5 and 11 only: 5 / 11 -> 11 >= 10, not valid.
    EXPECT_TRUE(tableOf(1260).valid);
    EXPECT_FALSE(tableOf(55).valid);
}

// The inner length is p - 1 for a Rader prime p.
struct InnerCase {
    uint64_t innerLength;
    std::vector<std::pair<int, int64_t>> entries;
    int64_t minimum, maximum;
};

// For 96 the factors are 12 and 8. The multiples 8 and 16 are both 4 away from 12 and 16 is
// expected, so this tie goes up. Radices 2 and 4 divide both factors and are expected with the
// smaller count, 12.
TEST(InnerRegisters, GreedyFactorsThenNearestMultipleOfTheLargest) {
    const std::vector<InnerCase> cases = {
        {16, {{2, 16}, {4, 16}, {8, 16}, {16, 16}}, 16, 16},  // p = 17: one factor 16
        {18, {{2, 6}, {3, 6}, {6, 6}}, 6, 6},                 // p = 19: 6 * 3
        {22, {{2, 12}, {11, 11}}, 11, 12},                    // p = 23: 11 * 2, 2 -> 12 (ceil nearer)
        {30, {{2, 6}, {3, 6}, {5, 5}, {6, 6}}, 5, 6},         // p = 31: 5 * 6, 5 stays (floor nearer)
        {96, {{2, 12}, {3, 12}, {4, 12}, {6, 12}, {8, 16}, {12, 12}}, 12, 16},  // p = 97: 12 * 8
    };
    for (const InnerCase& c : cases) {
        int64_t regs[planner::kRadixSlots];
        int64_t lo = 0, hi = 0;
        planner::innerRegisters(c.innerLength, regs, &lo, &hi);
        std::vector<int64_t> expected(planner::kRadixSlots, 0);
        for (auto& e : c.entries) expected[e.first] = e.second;
        // Unlike the register table test, this one also requires slots 0 and 1 to be zero.
        EXPECT_EQ(std::vector<int64_t>(regs, regs + planner::kRadixSlots), expected) << c.innerLength;
        EXPECT_EQ(lo, c.minimum) << c.innerLength;
        EXPECT_EQ(hi, c.maximum) << c.innerLength;
    }
}

// The radices raised to their counts multiply back to the length: 360 = 12 * 10 * 3. An ensure
// above 1 names a radix that must appear among the stages, and 1 asks for nothing.
struct ComposeCase {
    uint64_t length;
    int64_t ensure;
    std::vector<std::pair<int, int64_t>> counts;  // radix -> stage count
};

// The composition depends on the registers as well as on the exponents. Length 1000 has only 8
// registers for radix 10, and its expected stages are one 8 and three 5s, with no 10.
TEST(RadixComposition, PrimeExponentsBecomeStageCounts) {
    const std::vector<ComposeCase> cases = {
        {32, 1, {{8, 1}, {4, 1}}},
        {1024, 1, {{8, 3}, {2, 1}}},
        {4096, 1, {{8, 4}}},
        {2048, 2, {{8, 3}, {2, 2}}},           // the radix-4 stage goes back to 2 * 2
        {4096, 2, {{8, 3}, {4, 1}, {2, 1}}},   // no 4: an 8 becomes 4 * 2
        {4096, 4, {{8, 3}, {4, 1}, {2, 1}}},   // an 8 becomes 4 * 2
        {360, 1, {{12, 1}, {10, 1}, {3, 1}}},
        {1000, 1, {{8, 1}, {5, 3}}},
        {5040, 1, {{16, 1}, {7, 1}, {5, 1}, {3, 2}}},
        {15, 1, {{15, 1}}},
        {12, 1, {{12, 1}}},
    };
    for (const ComposeCase& c : cases) {
        int64_t e[planner::kRadixSlots];
        planner::splitSmallPrimes(c.length, 17, e, planner::kRadixSlots);
        RegisterTable t = planner::registerTable(e, false);
        int64_t maxComposite = 1, locs = 1;
        // The array goes in as exponents and comes out as stage counts: for 1024, slot 2 enters as
        // 10 and leaves as 1, with 3 in slot 8.
        planner::composeRadices(e, t.perRadix, c.ensure, &maxComposite, &locs);
        std::vector<int64_t> expected(planner::kRadixSlots, 0);
        for (auto& k : c.counts) expected[k.first] = k.second;
        EXPECT_EQ(std::vector<int64_t>(e, e + planner::kRadixSlots), expected)
            << "length " << c.length << " ensure " << c.ensure;
    }
}

// Powers of two do not count for either result: 5040 has a radix-16 stage but expects 7 and 7, and
// 1024 expects 1 and 1. For 360, with stages 12, 10 and 3, the largest composite is 12, while locs
// is 5, the largest prime factor.
TEST(RadixComposition, CompositeRadixAndLocCount) {
    struct Case {
        uint64_t length;
        int64_t maxComposite, locs;
    } cases[] = {{1024, 1, 1}, {360, 12, 5}, {5040, 7, 7}, {15, 15, 5}, {121, 11, 11}, {98, 14, 7}};
    for (const Case& c : cases) {
        int64_t e[planner::kRadixSlots];
        planner::splitSmallPrimes(c.length, 17, e, planner::kRadixSlots);
        RegisterTable t = planner::registerTable(e, false);
        int64_t maxComposite = 1, locs = 1;
        planner::composeRadices(e, t.perRadix, 1, &maxComposite, &locs);
        EXPECT_EQ(maxComposite, c.maxComposite) << c.length;
        EXPECT_EQ(locs, c.locs) << c.length;
    }
}

}  // namespace
