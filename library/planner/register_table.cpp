/*
 * Chooses how many registers a thread holds for each radix, either from a length's prime exponents
 * or by factoring an inner length. In registerTable a rule table or, for double-double, a chain of
 * cases gives base counts for 2, 3, 5 and 7, from which the composite radices and the validity
 * verdict follow. innerRegisters instead splits its length into small factors and evens out the
 * counts they give. Both paths finish in registerBounds, which writes nothing for an empty array,
 * so they must preset the default first.
 */
#include "planner/register_table.h"

#include <algorithm>
#include <cmath>

#include "planner/planner_math.h"

namespace spekt::internal {


namespace planner {
namespace {

constexpr uint8_t kAny = 255;       // exponent range without upper end
// Both markers lie far above the real counts, so baseCountsSingle can recognise them; it must
// replace them before registerTable derives anything from the base.
constexpr int64_t kPure = 1000;    // pure power of two: R2 from the exponent
constexpr int64_t kEqual = 1001;   // 6/6 when e2 = e3, else 12/12

enum Presence : uint8_t { kNo = 0, kYes = 1, kEither = 2 };

// One row: exponent ranges of 2 and 3, presence of 5 and 7, and the base
// counts R2, R3, R5, R7 for the three cases (neither 11 nor 13, 11 only,
// 13 with or without 11).
struct RegisterRow {
    uint8_t e2lo, e2hi, e3lo, e3hi;
    Presence five, seven;
    int64_t counts[3][4];
};

#define SAME(a, b, c, d) {{a, b, c, d}, {a, b, c, d}, {a, b, c, d}}

// The ranges do not overlap and together cover every combination, so exactly one row matches and
// row order is free. A changed range must keep this, because an unmatched length leaves all base
// counts at zero.
const RegisterRow kRows[] = {
    {0, 0, 0, 0, kNo, kNo, SAME(0, 0, 0, 0)},
    {0, 0, 0, 0, kNo, kYes, SAME(0, 0, 0, 7)},
    {0, 0, 0, 0, kYes, kNo, SAME(0, 0, 5, 0)},
    {0, 0, 0, 0, kYes, kYes, SAME(0, 0, 5, 7)},
    {0, 0, 1, 1, kNo, kNo, {{0, 3, 0, 0}, {0, 9, 0, 0}, {0, 12, 0, 0}}},
    {0, 0, 1, 1, kNo, kYes, {{0, 6, 0, 7}, {0, 12, 0, 14}, {0, 12, 0, 14}}},
    {0, 0, 1, 1, kYes, kNo, SAME(0, 15, 15, 0)},
    {0, 0, 1, 1, kYes, kYes, SAME(0, 15, 15, 14)},
    {0, 0, 2, kAny, kNo, kNo, SAME(0, 9, 0, 0)},
    {0, 0, 2, kAny, kNo, kYes, SAME(0, 9, 0, 7)},
    {0, 0, 2, kAny, kYes, kNo, SAME(0, 15, 15, 0)},
    {0, 0, 2, kAny, kYes, kYes, SAME(0, 15, 15, 14)},
    {1, 1, 0, 0, kNo, kNo, {{kPure, 0, 0, 0}, {10, 0, 0, 0}, {12, 0, 0, 0}}},
    {1, 1, 0, 0, kNo, kYes, SAME(14, 0, 0, 14)},
    {1, 1, 0, 0, kYes, kNo, SAME(10, 0, 10, 0)},
    {1, 1, 0, 0, kYes, kYes, {{10, 0, 10, 7}, {10, 0, 10, 14}, {10, 0, 10, 14}}},
    {1, 1, 1, kAny, kNo, kNo, SAME(6, 6, 0, 0)},
    {1, 1, 1, kAny, kNo, kYes, {{6, 6, 0, 7}, {12, 12, 0, 14}, {12, 12, 0, 14}}},
    {1, 1, 1, kAny, kYes, kNo, {{6, 6, 5, 0}, {10, 15, 10, 0}, {10, 15, 10, 0}}},
    {1, 1, 1, kAny, kYes, kYes, SAME(14, 15, 15, 14)},
    {2, 2, 0, 0, kNo, kNo, {{kPure, 0, 0, 0}, {8, 0, 0, 0}, {12, 0, 0, 0}}},
    {2, 2, 0, 0, kNo, kYes, SAME(14, 0, 0, 14)},
    {2, 2, 0, 0, kYes, kNo, SAME(10, 0, 10, 0)},
    {2, 2, 0, 0, kYes, kYes, {{10, 0, 10, 7}, {10, 0, 10, 14}, {10, 0, 10, 14}}},
    {3, 3, 0, 0, kNo, kNo, {{kPure, 0, 0, 0}, {8, 0, 0, 0}, {8, 0, 0, 0}}},
    {3, 3, 0, 0, kNo, kYes, {{8, 0, 0, 7}, {8, 0, 0, 14}, {8, 0, 0, 14}}},
    {3, 3, 0, 0, kYes, kNo, SAME(8, 0, 10, 0)},
    {3, 3, 0, 0, kYes, kYes, {{8, 0, 10, 7}, {8, 0, 10, 14}, {8, 0, 10, 14}}},
    {4, kAny, 0, 0, kNo, kNo, {{kPure, 0, 0, 0}, {8, 0, 0, 0}, {8, 0, 0, 0}}},
    {4, kAny, 0, 0, kNo, kYes, {{8, 0, 0, 7}, {16, 0, 0, 14}, {16, 0, 0, 14}}},
    {4, kAny, 0, 0, kYes, kNo, SAME(8, 0, 10, 0)},
    {4, kAny, 0, 0, kYes, kYes, {{8, 0, 10, 7}, {16, 0, 10, 14}, {16, 0, 10, 14}}},
    {2, 3, 1, 1, kNo, kNo, SAME(12, 12, 0, 0)},
    {2, kAny, 2, kAny, kNo, kNo, {{kEqual, kEqual, 0, 0}, {12, 12, 0, 0}, {12, 12, 0, 0}}},
    {4, kAny, 1, 1, kNo, kNo, SAME(12, 12, 0, 0)},
    {2, 2, 1, kAny, kNo, kYes, {{6, 6, 0, 7}, {12, 12, 0, 14}, {12, 12, 0, 14}}},
    {3, kAny, 1, kAny, kNo, kYes, {{8, 6, 0, 7}, {12, 12, 0, 14}, {12, 12, 0, 14}}},
    {2, kAny, 1, kAny, kYes, kNo, SAME(12, 12, 10, 0)},
    {2, 3, 1, kAny, kYes, kYes, SAME(12, 12, 15, 14)},
    {4, kAny, 1, kAny, kYes, kYes, SAME(16, 12, 15, 14)},
};

#undef SAME

bool inRange(int64_t e, uint8_t lo, uint8_t hi) { return e >= lo && (hi == kAny || e <= hi); }

bool matches(Presence want, bool present) { return want == kEither || (want == kYes) == present; }

// Pure power of two 2^k: 2^s with s the smallest of 1, 2, 3 minimising
// ceil(k/s), which is what keeps the stage count lowest.
int64_t purePowerOfTwoCount(int64_t k) {
    int64_t best = 1;
    int64_t bestStages = k;
    // Only a strictly lower stage count replaces the choice, so ties keep the smaller s: k = 4
    // needs 2 stages with s = 2 or 3 and gets 4 registers, while k = 5 needs 3 against 2 and gets
    // 8.
    for (int64_t s = 2; s <= 3; s++) {
        int64_t stages = (int64_t)ceilDiv(k, s);
        if (stages < bestStages) {
            bestStages = stages;
            best = s;
        }
    }
    return int64_t(1) << best;
}

void baseCountsSingle(const int64_t* e, int64_t* base) {
    // 13 takes precedence over 11. Length 39 thus gets R3 = 12, since a count of 3 beside 13 would
    // fail the spread test in registerTable.
    int column = e[13] > 0 ? 2 : (e[11] > 0 ? 1 : 0);
    for (const RegisterRow& row : kRows) {
        if (!inRange(e[2], row.e2lo, row.e2hi) || !inRange(e[3], row.e3lo, row.e3hi)) continue;
        if (!matches(row.five, e[5] > 0) || !matches(row.seven, e[7] > 0)) continue;
        for (int i = 0; i < 4; i++) base[i] = row.counts[column][i];
        if (base[0] == kPure) base[0] = purePowerOfTwoCount(e[2]);
        if (base[0] == kEqual) base[0] = base[1] = (e[2] == e[3]) ? 6 : 12;
        return;
    }
}

void baseCountsDoubleDouble(const int64_t* e, int64_t* base) {
    bool five = e[5] > 0, seven = e[7] > 0;
    base[2] = five ? 5 : 0;
    base[3] = seven ? 7 : 0;
    if (e[2] == 0) {
        if (e[3] > 0) {
            // With 7 present, R3 = 3 would fail the later spread test, as 7 < 2 * 3 is false; 6
            // passes it.
            if (seven) base[1] = 6;
            else if (five || e[3] == 1) base[1] = 3;
            else base[1] = 9;
        }
        return;
    }
    if (e[3] > 0) {
        base[0] = base[1] = 6;
        if (e[2] >= 3 && seven && !five) base[0] = 8;
        return;
    }
    if (seven && !five) base[0] = 8;
    else if (five && !seven) base[0] = 4;
    else if (five && seven) base[0] = e[2] == 1 ? 6 : 8;
    else base[0] = purePowerOfTwoCount(e[2]);
}

// A composite radix needs both of its factors, so a zero on either side keeps it unused.
int64_t minNonZero(int64_t a, int64_t b) { return (a == 0 || b == 0) ? 0 : std::min(a, b); }

}  // namespace

bool registerBounds(const int64_t* perRadix, int64_t* minimum, int64_t* maximum) {
    int64_t lo = 0, hi = 0;
    for (int i = 2; i < kRadixSlots; i++) {
        int64_t r = perRadix[i];
        if (r == 0) continue;
        if (lo == 0 || r < lo) lo = r;
        if (r > hi) hi = r;
    }
    if (hi == 0) return false;
    *minimum = lo;
    *maximum = hi;
    return true;
}

RegisterTable registerTable(const int64_t* exponents, bool doubleDouble) {
    int64_t base[4] = {0, 0, 0, 0};  // R2, R3, R5, R7
    if (doubleDouble) baseCountsDoubleDouble(exponents, base);
    else baseCountsSingle(exponents, base);
    int64_t r2 = base[0], r3 = base[1], r5 = base[2], r7 = base[3];
    RegisterTable t = {};
    int64_t* r = t.perRadix;
    r[2] = r2;
    // A larger power of two is open only if R2 holds whole butterflies of it: 12 serves radix 4
    // but not 8. R2 = 0 passes every test and just writes zeros.
    for (int n = 4; n <= kLargestRadix; n *= 2)
        if (r2 % n == 0) r[n] = r2;
    r[3] = r3;
    r[5] = r5;
    r[7] = r7;
    if (!doubleDouble) {
        r[11] = exponents[11] > 0 ? 11 : 0;
        r[13] = exponents[13] > 0 ? 13 : 0;
    }
    r[6] = minNonZero(r3, r2);
    if (r3 % 9 == 0) r[9] = r3;
    r[10] = minNonZero(r5, r2);
    r[14] = minNonZero(r7, r2);
    r[15] = minNonZero(r5, r3);
    int64_t twelve = minNonZero(r3, r2);
    if (r2 > 11 && r3 > 11 && twelve % 12 == 0) r[12] = twelve;
    t.minimum = t.maximum = kDefaultRegisters;
    registerBounds(r, &t.minimum, &t.maximum);
    // The largest count must stay below twice the smallest. In the single table, length 65 has R5
    // = 5 and R13 = 13, and 13 < 10 fails, so it is rejected.
    t.valid = t.maximum <= kMaxValidRegisters && t.maximum < 2 * t.minimum;
    return t;
}

// Greedy split of n into exactly j factors no larger than 16: start at
// floor(n^(1/j)) and walk up; after each factor restart at the root of what
// is left over the factors still to take.
static bool greedySplit(uint64_t n, uint64_t j, uint64_t* factors) {
    uint64_t k = floorRoot(n, j);
    if (k > kLargestSmallRadix) return false;
    uint64_t remaining = n;
    uint64_t taken = 0;
    while (taken < j && k <= kLargestSmallRadix) {
        if (k != 0 && remaining % k == 0) {
            factors[taken++] = k;
            remaining /= k;
            // After the last factor there is no root left to take. For n = 18 and j = 2 the walk
            // tries 4, 5 and 6, takes 6, then restarts at 3, which completes the split.
            if (taken < j) k = floorRoot(remaining, j - taken);
            continue;
        }
        k++;
    }
    return taken == j && remaining == 1;
}

void innerRegisters(uint64_t n, int64_t* perRadix, int64_t* minimum, int64_t* maximum) {
    for (int i = 0; i < kRadixSlots; i++) perRadix[i] = 0;
    uint64_t factors[kInnerFactorMaxCount] = {};
    uint64_t count = 0;
    // Trying small j first gives the fewest factors greedySplit can find. If no j works, the array
    // stays zero and the default bounds are returned.
    for (uint64_t j = 1; j <= (uint64_t)kInnerFactorMaxCount; j++) {
        if (greedySplit(n, j, factors)) {
            count = j;
            break;
        }
    }
    for (uint64_t i = 0; i < count; i++) {
        uint64_t f = factors[i];
        for (uint64_t d = 2; d <= f; d++)
            if (f % d == 0) perRadix[d] = std::max<int64_t>(perRadix[d], (int64_t)f);
    }
    int64_t peak = 0;
    for (int i = 2; i < kRadixSlots; i++) peak = std::max(peak, perRadix[i]);
    for (int i = 2; i < kRadixSlots; i++) {
        int64_t r = perRadix[i];
        if (r == 0) continue;
        // Each count moves to its own multiple just below or above the peak, whichever is nearer
        // as a ratio, so it still holds whole butterflies. For n = 28 the factors 7 and 4 give
        // radices 2 and 4 a count of 4; 8/7 is below 7/4, so both become 8. The peak is fixed
        // before this loop, so entry order does not matter.
        int64_t down = r * (peak / r);
        int64_t up = r * (int64_t)ceilDiv(peak, r);
        double upRatio = (double)up / peak;
        double downRatio = (double)peak / down;
        perRadix[i] = upRatio > downRatio ? down : up;
    }
    *minimum = *maximum = kDefaultRegisters;
    registerBounds(perRadix, minimum, maximum);
}

}  // namespace planner

}  // namespace spekt::internal
