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

// Uploads needed with the first capacity F and X per later upload.
uint64_t firstEstimate(const AxisGeometry* g, uint64_t X0) {
    uint64_t L = g->length, C = g->capacity;
    uint64_t r1 = largestSquareDivisor(L, g->multiplierLimitMultiUpload);
    uint64_t F = g->convolution ? C : r1 * C;
    uint64_t X = g->convolution ? X0 : r1 * X0;
    if (!g->contiguous || g->reorderApplies) F = X;
    if (g->reorderApplies) return ceilLogRatio((double)L, (double)X);
    return ceilLogRatio((double)(L / F), (double)X) + 1;
}

}  // namespace

void estimateUploads(AxisGeometry* g) {
    uint64_t L = g->length, C = g->capacity, Lim = g->multiplierLimit;
    uint64_t X0 = g->sharedBytes / std::max(g->elementBytes, g->coalescingBytes);
    uint64_t r0 = largestSquareDivisor(L, Lim);
    uint64_t Cc = g->convolution ? C : C * r0;
    uint64_t X = g->convolution ? X0 : X0 * r0;
    uint64_t estimate = g->contiguous ? ceilDiv(L, Cc) : ceilDiv(L, X);
    uint64_t U = estimate < 2 ? 1 : firstEstimate(g, X0);
    if (U == 0) U = 1;
    // The multiplier makes the uploads' capacities cover the length.
    bool allStrided = !g->contiguous || (g->reorderApplies && U != 1);
    uint64_t D = allStrided ? saturatingPow(X0, U) : saturatingPow(X0, U - 1) * C;
    uint64_t need = ceilDiv(L, D);
    uint64_t multiplier = 0;
    if (need <= Lim) {
        for (uint64_t m = std::max<uint64_t>(need, 1); m <= Lim; m++) {
            if (L % (m * m) != 0) continue;
            if (isPowerOfTwo(L) || g->multiplierForNonPow2) multiplier = m;
            break;
        }
    }
    if (multiplier == 0) {
        multiplier = 1;
        if (need > 1) U++;
    }
    g->uploadCount = U;
    g->multiplier = multiplier;
    g->stridedBase = X0;
    g->stridedCapacity = multiplier * X0;
    g->contiguousCapacity = multiplier * C;
    g->firstCapacity = g->stridedCapacity;
}

void stridedGroupEstimate(AxisGeometry* g) {
    g->firstCapacity = g->stridedCapacity;
    uint64_t d = g->stridedGroupDivisor;
    if (d == 0) return;
    uint64_t L = g->length, SM = g->sharedBytes, E = g->elementBytes, S = g->stridedCapacity;
    uint64_t Cm = g->contiguousCapacity;
    uint64_t Kd = g->coalescingBytes / d;
    uint64_t H = (E < Kd) ? SM / Kd : SM / E;
    uint64_t v = g->contiguous ? ceilDiv(L, Cm) : ceilDiv(L, H);
    uint64_t alternative = 1;
    if (v >= 2) {
        uint64_t value = g->reorderApplies ? ceilDiv(L, H) : ceilDiv(L, Cm);
        uint64_t divisions = 0;
        while (divisions < (uint64_t)kStridedGroupMaxDivisions && value > 1 && S > 0) {
            value = ceilDiv(value, S);
            divisions++;
        }
        alternative = 1 + divisions;
    }
    if (alternative < g->uploadCount) {
        g->uploadCount = alternative;
        g->firstCapacity = H;
    }
}

ResultCode settleUploadCount(AxisGeometry* g) {
    uint64_t L = g->length;
    if (g->twoKernelThreshold != 0 && L >= g->twoKernelThreshold && g->uploadCount < 3) g->uploadCount = 2;
    // The threshold raises the count to three; it never hides a length that
    // needs more kernels than three (such a split would overflow the
    // shared memory of its middle kernel).
    if (g->threeKernelThreshold != 0 && L >= g->threeKernelThreshold &&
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
