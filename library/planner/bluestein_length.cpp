#include "planner/bluestein_length.h"

#include "core/plan_limits.h"
#include "core/planner_constants.h"
#include "core/integer_math.h"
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

namespace {

const uint64_t kSmoothPrimes[] = {2, 3, 5, 7};
constexpr int kSmoothPrimeCount = 4;

// The products of the primes from kSmoothPrimes[index] up to maxPrime with
// `product` in [minimum, *best or longest]: the smallest that `accept`
// takes goes to *best. Fewer than 70000 such products exist below 2^64, so
// the walk is bounded whatever the inputs; products only grow along a loop,
// so each loop stops at the bound.
template <class Accept>
void walkSmooth(uint64_t product, int index, uint64_t minimum, uint64_t longest, uint64_t maxPrime, uint64_t* best,
                const Accept& accept) {
    if (index == kSmoothPrimeCount || kSmoothPrimes[index] > maxPrime) {
        if (product >= minimum && (*best == 0 || product < *best) && accept(product)) *best = product;
        return;
    }
    uint64_t prime = kSmoothPrimes[index];
    for (uint64_t p = product;; p *= prime) {
        walkSmooth(p, index + 1, minimum, longest, maxPrime, best, accept);
        uint64_t bound = *best != 0 && *best < longest ? *best : longest;
        if (p > bound / prime) break;
    }
}

// Smallest product of the primes up to maxPrime (at most 7) in
// [minimum, longest] that `accept` takes, 0 when there is none.
template <class Accept>
uint64_t smallestSmooth(uint64_t minimum, uint64_t longest, uint64_t maxPrime, const Accept& accept) {
    uint64_t best = 0;
    if (minimum <= longest) walkSmooth(1, 0, minimum, longest, maxPrime, &best, accept);
    return best;
}

bool fitsOneKernel(uint64_t m, bool doubleDouble) {
    int64_t e[kRadixSlots];
    if (splitSmallPrimes(m, kBluesteinSearchMaxPrime + 1, e, kRadixSlots) != 1) return false;
    return registerTable(e, doubleDouble).valid;
}

uint64_t searchCeiling(uint64_t longest) {
    return longest != 0 && longest < kMaxAddressedBytes ? longest : kMaxAddressedBytes;
}

}  // namespace

uint64_t smoothLengthAtLeast(uint64_t minimum, uint64_t maxPrime, uint64_t longest) {
    if (maxPrime < 2) maxPrime = 2;
    uint64_t m = minimum < 1 ? 1 : minimum;
    longest = searchCeiling(longest);
    auto any = [](uint64_t) { return true; };
    if (maxPrime <= kSmoothPrimes[kSmoothPrimeCount - 1]) return smallestSmooth(m, longest, maxPrime, any);
    uint64_t limit = maxPrime < kSaturated ? maxPrime + 1 : kSaturated;
    for (uint64_t step = 0; step < kSmoothScanSteps && m + step <= longest; step++)
        if (hasOnlyPrimesBelow(m + step, limit)) return m + step;
    // Not within the scan: the nearest 7-smooth length is smooth too.
    return smallestSmooth(m, longest, kSmoothPrimes[kSmoothPrimeCount - 1], any);
}

// The old step-by-one search, in closed form: the smallest m >= 2L - 1 that
// fits one kernel and is a power of two or (from kBluesteinPow2OnlyBelow
// on) well below the next power of two or past a capacity the power of two
// would exceed. Such an m has only primes up to 7, so the walk over those
// products finds it.
uint64_t bluesteinSearch(uint64_t length, uint64_t capacity, bool doubleDouble, uint64_t longest) {
    uint64_t minimum = 2 * length - 1;
    auto candidate = [&](uint64_t m) {
        if (!isPowerOfTwo(m)) {
            if (length < kBluesteinPow2OnlyBelow) return false;
            uint64_t p2 = nextPowerOfTwo(m);
            bool wellBelow = (double)m < kBluesteinKeepFraction * (double)p2;
            bool pow2TooLarge = p2 > capacity && minimum <= capacity;
            if (!wellBelow && !pow2TooLarge) return false;
        }
        return fitsOneKernel(m, doubleDouble);
    };
    return smallestSmooth(minimum, searchCeiling(longest), kBluesteinSearchMaxPrime, candidate);
}

uint64_t paddedLengthFor(const BluesteinInputs& in, uint64_t length) {
    uint64_t padded = 0;
    if (in.paddingMaxPrime == 0) {
        const PaddingTable& table = in.callerTable.rows != 0 ? in.callerTable : in.builtInTable;
        if (paddingTableLookup(table, length, &padded)) return padded;
    }
    if (in.paddingMaxPrime != 0) return smoothLengthAtLeast(2 * length - 1, in.paddingMaxPrime, in.longestLength);
    return bluesteinSearch(length, in.searchCapacity, in.doubleDouble, in.longestLength);
}

}  // namespace planner

}  // namespace spekt::internal
