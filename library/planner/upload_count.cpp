// Register multiplier and upload count of one axis.
#include <algorithm>
#include <cmath>

#include "planner/axis_steps.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"

namespace spekt::internal {


namespace planner {
namespace {

// The largest r in 1..limit whose square divides length.
uint64_t largestSquareDivisor(uint64_t length, uint64_t limit) {
    uint64_t best = 1;
    for (uint64_t r = 1; r <= limit; r++)
        if (length % (r * r) == 0) best = r;
    return best;
}

uint64_t ceilLogRatio(double numerator, double base) {
    if (base <= 1.0 || numerator <= 1.0) return 0;
    return (uint64_t)std::ceil(std::log2(numerator) / std::log2(base));
}

// Uploads needed when the first holds firstCapacity elements and every
// later one laterCapacity.
uint64_t firstEstimate(const AxisGeometry* g, uint64_t stridedBase) {
    uint64_t length = g->length;
    uint64_t multiplier = largestSquareDivisor(length, g->multiplierLimitMultiUpload);
    uint64_t firstCapacity = g->convolution ? g->capacity : multiplier * g->capacity;
    uint64_t laterCapacity = g->convolution ? stridedBase : multiplier * stridedBase;
    if (!g->contiguous || g->reorderApplies) firstCapacity = laterCapacity;
    if (g->reorderApplies) return ceilLogRatio((double)length, (double)laterCapacity);
    return ceilLogRatio((double)(length / firstCapacity), (double)laterCapacity) + 1;
}

}  // namespace

void estimateUploads(AxisGeometry* g) {
    uint64_t length = g->length, capacity = g->capacity, limit = g->multiplierLimit;
    // A strided kernel reads whole memory transactions: an element
    // narrower than one takes a transaction's room.
    uint64_t stridedBase = g->sharedBytes / std::max(g->elementBytes, g->coalescingBytes);
    uint64_t largest = largestSquareDivisor(length, limit);
    uint64_t contiguousCapacity = g->convolution ? capacity : capacity * largest;
    uint64_t stridedCapacity = g->convolution ? stridedBase : stridedBase * largest;
    uint64_t estimate =
        g->contiguous ? ceilDiv(length, contiguousCapacity) : ceilDiv(length, stridedCapacity);
    uint64_t uploads = estimate < 2 ? 1 : firstEstimate(g, stridedBase);
    if (uploads == 0) uploads = 1;
    // The multiplier makes the uploads' capacities cover the length.
    bool allStrided = !g->contiguous || (g->reorderApplies && uploads != 1);
    uint64_t covered = allStrided ? saturatingPow(stridedBase, uploads)
                                  : saturatingPow(stridedBase, uploads - 1) * capacity;
    uint64_t need = ceilDiv(length, covered);
    uint64_t multiplier = 0;
    if (need <= limit) {
        for (uint64_t m = std::max<uint64_t>(need, 1); m <= limit; m++) {
            if (length % (m * m) != 0) continue;
            if (isPowerOfTwo(length) || g->multiplierForNonPow2) multiplier = m;
            break;
        }
    }
    if (multiplier == 0) {
        multiplier = 1;
        if (need > 1) uploads++;
    }
    g->uploadCount = uploads;
    g->multiplier = multiplier;
    g->stridedBase = stridedBase;
    g->stridedCapacity = multiplier * stridedBase;
    g->contiguousCapacity = multiplier * capacity;
    g->firstCapacity = g->stridedCapacity;
}

void stridedGroupEstimate(AxisGeometry* g) {
    g->firstCapacity = g->stridedCapacity;
    uint64_t divisor = g->stridedGroupDivisor;
    if (divisor == 0) return;
    uint64_t length = g->length, elementBytes = g->elementBytes;
    // The divisor shares one memory transaction among that many groups.
    uint64_t sharedTransaction = g->coalescingBytes / divisor;
    uint64_t firstCapacity = (elementBytes < sharedTransaction) ? g->sharedBytes / sharedTransaction
                                                                : g->sharedBytes / elementBytes;
    uint64_t byContiguous = ceilDiv(length, g->contiguousCapacity);
    uint64_t byFirst = ceilDiv(length, firstCapacity);
    uint64_t estimate = g->contiguous ? byContiguous : byFirst;
    uint64_t alternative = 1;
    if (estimate >= 2) {
        uint64_t value = g->reorderApplies ? byFirst : byContiguous;
        uint64_t divisions = 0;
        while (divisions < (uint64_t)kStridedGroupMaxDivisions && value > 1 && g->stridedCapacity > 0) {
            value = ceilDiv(value, g->stridedCapacity);
            divisions++;
        }
        alternative = 1 + divisions;
    }
    if (alternative < g->uploadCount) {
        g->uploadCount = alternative;
        g->firstCapacity = firstCapacity;
    }
}

ResultCode settleUploadCount(AxisGeometry* g) {
    uint64_t length = g->length;
    if (g->twoKernelThreshold != 0 && length >= g->twoKernelThreshold && g->uploadCount < 3) g->uploadCount = 2;
    // The threshold raises the count to three; it never hides a length that
    // needs more kernels than three (such a split would overflow the
    // shared memory of its middle kernel).
    if (g->threeKernelThreshold != 0 && length >= g->threeKernelThreshold &&
        g->threeKernelThreshold >= kThreeUploadMinimumThreshold && g->uploadCount < 3)
        g->uploadCount = 3;
    if (g->raderSplit && g->uploadCount == 1) g->uploadCount = 2;
    return g->uploadCount > kMaxUploads ? kResultNoDecomposition : kResultSuccess;
}

void reorderUploadLengths(uint64_t* lengths, uint64_t count) {
    for (uint64_t q = 2; q <= 8; q *= 2) {
        if (lengths[0] % q == 0) continue;
        for (uint64_t j = 1; j < count; j++) {
            if (lengths[j] % q != 0) continue;
            std::swap(lengths[0], lengths[j]);
            break;
        }
    }
}

}  // namespace planner

}  // namespace spekt::internal
