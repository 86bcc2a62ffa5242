#include "planner/bluestein_length.h"

#include "core/planner_constants.h"
#include "planner/planner_math.h"
#include "planner/register_table.h"

namespace spekt::internal {


namespace planner {

bool paddingTableLookup(const PaddingTable& table, uint64_t length, uint64_t* padded) {
    if (table.rows == 0 || table.thresholds == nullptr || table.lengths == nullptr) return false;
    uint64_t n = table.rows;
    for (uint64_t i = 0; i + 1 < n; i++) {
        if (table.thresholds[i] <= length && length < table.thresholds[i + 1]) {
            *padded = table.lengths[i];
            return true;
        }
    }
    if (table.thresholds[n - 1] <= length && 2 * length - 1 <= table.lengths[n - 1]) {
        *padded = table.lengths[n - 1];
        return true;
    }
    return false;
}

uint64_t smoothLengthAtLeast(uint64_t minimum, uint64_t maxPrime) {
    if (maxPrime < 2) maxPrime = 2;
    uint64_t m = minimum < 1 ? 1 : minimum;
    while (!hasOnlyPrimesBelow(m, maxPrime + 1)) m++;
    return m;
}

static bool fitsOneKernel(uint64_t m, bool doubleDouble) {
    int64_t e[kRadixSlots];
    if (splitSmallPrimes(m, kBluesteinSearchMaxPrime + 1, e, kRadixSlots) != 1) return false;
    return registerTable(e, doubleDouble).valid;
}

uint64_t bluesteinSearch(uint64_t length, uint64_t capacity, bool doubleDouble) {
    uint64_t minimum = 2 * length - 1;
    uint64_t m = minimum;
    for (;;) {
        uint64_t p2 = nextPowerOfTwo(m);
        uint64_t candidate = p2;
        if (length >= kBluesteinPow2OnlyBelow) {
            bool wellBelow = (double)m < kBluesteinKeepFraction * (double)p2;
            bool pow2TooLarge = p2 > capacity && minimum <= capacity;
            if (wellBelow || pow2TooLarge) candidate = m;
        }
        if (fitsOneKernel(candidate, doubleDouble)) return candidate;
        m = candidate + 1;
    }
}

uint64_t paddedLengthFor(const BluesteinInputs& in, uint64_t length) {
    uint64_t padded = 0;
    if (in.paddingMaxPrime == 0) {
        const PaddingTable& table = in.callerTable.rows != 0 ? in.callerTable : in.builtInTable;
        if (paddingTableLookup(table, length, &padded)) return padded;
    }
    if (in.paddingMaxPrime != 0) return smoothLengthAtLeast(2 * length - 1, in.paddingMaxPrime);
    return bluesteinSearch(length, in.searchCapacity, in.doubleDouble);
}

}  // namespace planner

}  // namespace spekt::internal
