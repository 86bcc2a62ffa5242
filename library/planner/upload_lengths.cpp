// Upload lengths of an axis split into two or three kernels.
#include <algorithm>

#include "planner/axis_steps.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"

namespace spekt::internal {


namespace planner {
namespace {

// Splits an axis length into the lengths of its kernels. splitUploads is the entry point: powers
// of two mostly take a direct calculation built on powers of eight and doublings, and other
// lengths go through a search over divisors. A two-way search that finds nothing raises
// g->uploadCount to 3 and goes on with the three-way split. Whether the axis is contiguous and
// free of reordering decides which capacities bound the first length, and this predicate makes
// that choice in most of the helpers.
bool stridedOrReordered(const AxisGeometry* g) { return !g->contiguous || g->reorderApplies; }

// Powers of two at or below NVIDIA's limit are split by their exponents.
bool splitAsPowerOfTwo(const AxisGeometry* g) {
    return isPowerOfTwo(g->length) && !(g->vendorId == kVendorIdNvidia && g->length > kNvidiaPow2SplitLimit);
}

// Keeps the last length at 64 or more, moving the missing factor out of
// `first` (by 64 when `last` is 0).
void raiseToMinimumLast(uint64_t* first, uint64_t* last) {
    // For powers of two the product is kept: 1024 and 16 become 256 and 64, as the missing factor
    // 64 / 16 = 4 leaves `first`.
    if (*last >= kMinimumLastUploadLength) return;
    *first /= (*last == 0) ? kMinimumLastUploadLength : kMinimumLastUploadLength / *last;
    *last = kMinimumLastUploadLength;
}

// Starts at the square root and goes down, so the first hit is the most even split that fits. For
// 5000 the search starts at 71 and, capacities permitting, stops at 50, giving 100 and 50.
bool twoFactorSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t length = g->length;
    // A contiguous axis without reordering may use the full capacity for its first upload.
    uint64_t firstLimit = (g->contiguous && !g->reorderApplies) ? g->capacity : g->firstCapacity;
    for (uint64_t second = ceilSquareRoot(length); second >= 1; second--) {
        if (length % second != 0 || second > g->stridedCapacity || length / second > firstLimit) continue;
        lengths[0] = length / second;
        lengths[1] = second;
        return true;
    }
    return false;
}

// The first start * 2^k (k = from .. kMax) for which fits() holds, else `fallback`.
template <class Fits>
uint64_t firstDoubling(uint64_t start, uint64_t from, uint64_t kMax, uint64_t fallback, Fits fits) {
    // With `from` above kMax no candidate is tried and the fallback is returned.
    for (uint64_t k = from; k <= kMax; k++)
        if (fits(start << k)) return start << k;
    return fallback;
}

void twoPowerOfTwoSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t length = g->length, stridedCap = g->stridedCapacity, firstCap = g->firstCapacity;
    uint64_t capacity = g->capacity, contiguousCap = g->contiguousCapacity;
    uint64_t first;
    if (stridedOrReordered(g)) {
        // Starts from a power of eight and leaves it if the second length would exceed the strided
        // capacity. With a strided capacity of 1024, a cap of at least 512 and length 2^20, 512
        // would leave 2048, so 1024 is used if firstCap is above 1024.
        first = std::min(largestPowerOfEight(stridedCap), kStridedFirstUploadCap);
        if (stridedCap < length / first) first = (length / stridedCap < firstCap) ? stridedCap : firstCap;
    } else {
        first = largestPowerOfEight(capacity);
        // Neither the power of eight nor the full capacity leaves a second length that fits, so
        // the first must grow past capacity. Doubling starts at k = 1 because capacity itself has
        // just failed.
        if (stridedCap < length / first && stridedCap < length / capacity) {
            if (length / contiguousCap < firstCap)
                first = firstDoubling(capacity, 1, floorLog2(g->multiplier), contiguousCap,
                                      [&](uint64_t f) { return stridedCap >= length / f; });
            else
                first = contiguousCap;
        } else if (stridedCap < length / first) {
            // The full capacity is enough here, even though the power of eight was not.
            first = capacity;
        }
    }
    uint64_t second = first == 0 ? 0 : length / first;
    raiseToMinimumLast(&first, &second);
    // The larger length goes first, whichever way the steps above produced them.
    lengths[0] = std::max(first, second);
    lengths[1] = std::min(first, second);
}

// The first of three lengths on a strided or reordered axis; stridedPow8 is
// the largest power of eight not above the strided capacity.
uint64_t threeFirstLengthStrided(const AxisGeometry* g, uint64_t stridedPow8) {
    uint64_t length = g->length, stridedCap = g->stridedCapacity, firstCap = g->firstCapacity;
    uint64_t estimate = g->sharedBytes / kStridedThreeUploadBytes;
    uint64_t pow8 = largestPowerOfEight(estimate);
    uint64_t others = stridedPow8 * stridedCap;  // the later uploads, the second at a power of eight
    // Tries the power of eight, then two and four times it while that stays within the estimate.
    // With a strided capacity of 1024 and an estimate of 1024, others is 512 * 1024 = 2^19, so a
    // length of 2^28 is just covered by a first length of 512.
    if (others >= length / pow8) return pow8;
    if (others >= length / (2 * pow8) && 2 * pow8 <= estimate) return 2 * pow8;
    if (others >= length / (4 * pow8) && 4 * pow8 <= estimate) return 4 * pow8;
    // Two later uploads at full strided capacity would still leave too much for a first upload of
    // that size.
    if (stridedCap * stridedCap < length / stridedCap) return firstCap;
    if (estimate == 0 || stridedCap < estimate) return stridedCap;
    // The estimate is at most stridedCap here, so the quotient is at least 1 and the doublings
    // stay within stridedCap.
    return firstDoubling(estimate, 0, floorLog2(stridedCap / estimate), stridedCap,
                         [&](uint64_t f) { return stridedCap * stridedCap >= length / f; });
}

// The first of three lengths on a contiguous axis.
uint64_t threeFirstLengthContiguous(const AxisGeometry* g, uint64_t stridedPow8) {
    uint64_t length = g->length, stridedCap = g->stridedCapacity;
    uint64_t capacity = g->capacity, contiguousCap = g->contiguousCapacity;
    uint64_t pow8 = largestPowerOfEight(capacity);
    // Prefers powers of eight for all three uploads, then the full capacity, then the smallest
    // doubling of it that leaves a coverable rest.
    if (stridedPow8 * stridedPow8 >= length / pow8) return pow8;
    if (stridedCap * stridedCap >= length / capacity) return capacity;
    if (stridedCap * stridedCap >= length / contiguousCap)
        return firstDoubling(capacity, 0, floorLog2(g->multiplier), contiguousCap,
                             [&](uint64_t f) { return stridedCap * stridedCap >= length / f; });
    return contiguousCap;
}

void threePowerOfTwoSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t stridedCap = g->stridedCapacity, firstCap = g->firstCapacity;
    uint64_t stridedPow8 = largestPowerOfEight(stridedCap);
    uint64_t first = stridedOrReordered(g) ? threeFirstLengthStrided(g, stridedPow8)
                                           : threeFirstLengthContiguous(g, stridedPow8);
    uint64_t rest = first == 0 ? 0 : g->length / first;
    uint64_t second, third;
    // A small rest is halved by exponent: 128 = 2^7 gives 8 and 16, stored below as 16 and 8. The
    // minimum last length is not applied in this branch.
    if (rest < stridedPow8) {
        second = uint64_t(1) << (floorLog2(rest) / 2);
        third = rest / second;
    } else {
        second = stridedPow8;
        // The second length grows in steps, from the power of eight to stridedCap and then
        // firstCap, as long as the third would exceed the strided capacity.
        if (stridedCap < rest / stridedPow8) {
            second = stridedCap;
            if (stridedCap < rest / stridedCap) second = firstCap;
        }
        third = second == 0 ? 0 : rest / second;
        raiseToMinimumLast(&second, &third);
    }
    lengths[0] = first;
    lengths[1] = std::max(second, third);
    lengths[2] = std::min(second, third);
}

bool threeFactorSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t length = g->length, stridedCap = g->stridedCapacity, firstCap = g->firstCapacity;
    if (stridedOrReordered(g)) {
        // Searches down from the cube root and then from the square root of the rest, so balanced
        // splits are met first. The remaining factor rest / s2 becomes the first upload and is
        // held to firstCap instead of the strided capacity.
        for (uint64_t s1 = ceilCubeRoot(length); s1 >= 1; s1--) {
            if (length % s1 != 0) continue;
            uint64_t rest = length / s1;
            for (uint64_t s2 = ceilSquareRoot(rest); s2 >= 1; s2--) {
                if (rest % s2 != 0 || s1 > stridedCap || s2 > stridedCap || rest / s2 > firstCap) continue;
                lengths[0] = rest / s2;
                lengths[1] = s1;
                lengths[2] = s2;
                return true;
            }
        }
        return false;
    }
    // A contiguous axis takes the largest divisor within capacity as its first upload, which
    // leaves the smallest rest for the two strided ones.
    for (uint64_t s1 = std::min(g->capacity, length); s1 >= 1; s1--) {
        if (length % s1 != 0) continue;
        uint64_t rest = length / s1;
        for (uint64_t s2 = ceilSquareRoot(rest); s2 >= 1; s2--) {
            if (rest % s2 != 0 || s2 > stridedCap || rest / s2 > stridedCap) continue;
            lengths[0] = s1;
            lengths[1] = s2;
            lengths[2] = rest / s2;
            return true;
        }
    }
    return false;
}

}  // namespace

// Can raise g->uploadCount from 2 to 3, so `lengths` needs room for three values and the caller
// must read the count again afterwards. The change stays in place even if the three-way search
// fails too.
ResultCode splitUploads(AxisGeometry* g, uint64_t* lengths) {
    if (g->uploadCount == 1) {
        lengths[0] = g->length;
        return kResultSuccess;
    }
    bool pow2 = splitAsPowerOfTwo(g);
    if (g->uploadCount == 2) {
        if (pow2) {
            twoPowerOfTwoSplit(g, lengths);
            return kResultSuccess;
        }
        if (twoFactorSplit(g, lengths)) return kResultSuccess;
        g->uploadCount = 3;
    }
    if (pow2) {
        threePowerOfTwoSplit(g, lengths);
        return kResultSuccess;
    }
    return threeFactorSplit(g, lengths) ? kResultSuccess : kResultNoDecomposition;
}

}  // namespace planner

}  // namespace spekt::internal
