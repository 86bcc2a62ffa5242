// Upload lengths of an axis split into two or three kernels.
#include <algorithm>

#include "planner/axis_steps.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"

namespace spekt::internal {


namespace planner {
namespace {

bool stridedOrReordered(const AxisGeometry* g) { return !g->contiguous || g->reorderApplies; }

// Powers of two at or below NVIDIA's limit are split by their exponents.
bool splitAsPowerOfTwo(const AxisGeometry* g) {
    return isPowerOfTwo(g->length) && !(g->vendorId == kVendorIdNvidia && g->length > kNvidiaPow2SplitLimit);
}

// Keeps the last length at 64 or more, moving the missing factor out of
// `first` (by 64 when `last` is 0).
void raiseToMinimumLast(uint64_t* first, uint64_t* last) {
    if (*last >= kMinimumLastUploadLength) return;
    *first /= (*last == 0) ? kMinimumLastUploadLength : kMinimumLastUploadLength / *last;
    *last = kMinimumLastUploadLength;
}

bool twoFactorSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t L = g->length;
    uint64_t firstLimit = (g->contiguous && !g->reorderApplies) ? g->capacity : g->firstCapacity;
    for (uint64_t s = ceilSquareRoot(L); s >= 1; s--) {
        if (L % s != 0 || s > g->stridedCapacity || L / s > firstLimit) continue;
        lengths[0] = L / s;
        lengths[1] = s;
        return true;
    }
    return false;
}

// The first C * 2^k (k = from .. kMax) for which fits() holds, else `fallback`.
template <class Fits>
uint64_t firstDoubling(uint64_t C, uint64_t from, uint64_t kMax, uint64_t fallback, Fits fits) {
    for (uint64_t k = from; k <= kMax; k++)
        if (fits(C << k)) return C << k;
    return fallback;
}

void twoPowerOfTwoSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t L = g->length, S = g->stridedCapacity, H = g->firstCapacity, C = g->capacity;
    uint64_t Cm = g->contiguousCapacity;
    uint64_t c;
    if (stridedOrReordered(g)) {
        c = std::min(largestPowerOfEight(S), kStridedFirstUploadCap);
        if (S < L / c) c = (L / S < H) ? S : H;
    } else {
        c = largestPowerOfEight(C);
        if (S < L / c && S < L / C) {
            if (L / Cm < H)
                c = firstDoubling(C, 1, floorLog2(g->multiplier), Cm,
                                  [&](uint64_t f) { return S >= L / f; });
            else
                c = Cm;
        } else if (S < L / c) {
            c = C;
        }
    }
    uint64_t second = c == 0 ? 0 : L / c;
    raiseToMinimumLast(&c, &second);
    lengths[0] = std::max(c, second);
    lengths[1] = std::min(c, second);
}

uint64_t threeFirstLengthStrided(const AxisGeometry* g, uint64_t A) {
    uint64_t L = g->length, S = g->stridedCapacity, H = g->firstCapacity;
    uint64_t n = g->sharedBytes / kStridedThreeUploadBytes;
    uint64_t p = largestPowerOfEight(n);
    if (A * S >= L / p) return p;
    if (A * S >= L / (2 * p) && 2 * p <= n) return 2 * p;
    if (A * S >= L / (4 * p) && 4 * p <= n) return 4 * p;
    if (S * S < L / S) return H;
    if (n == 0 || S < n) return S;
    return firstDoubling(n, 0, floorLog2(S / n), S, [&](uint64_t f) { return S * S >= L / f; });
}

uint64_t threeFirstLengthContiguous(const AxisGeometry* g, uint64_t A) {
    uint64_t L = g->length, S = g->stridedCapacity, C = g->capacity, Cm = g->contiguousCapacity;
    uint64_t p = largestPowerOfEight(C);
    if (A * A >= L / p) return p;
    if (S * S >= L / C) return C;
    if (S * S >= L / Cm)
        return firstDoubling(C, 0, floorLog2(g->multiplier), Cm, [&](uint64_t f) { return S * S >= L / f; });
    return Cm;
}

void threePowerOfTwoSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t S = g->stridedCapacity, H = g->firstCapacity;
    uint64_t A = largestPowerOfEight(S);
    uint64_t f = stridedOrReordered(g) ? threeFirstLengthStrided(g, A) : threeFirstLengthContiguous(g, A);
    uint64_t r = f == 0 ? 0 : g->length / f;
    uint64_t w, third;
    if (r < A) {
        w = uint64_t(1) << (floorLog2(r) / 2);
        third = r / w;
    } else {
        w = A;
        if (S < r / A) {
            w = S;
            if (S < r / S) w = H;
        }
        third = w == 0 ? 0 : r / w;
        raiseToMinimumLast(&w, &third);
    }
    lengths[0] = f;
    lengths[1] = std::max(w, third);
    lengths[2] = std::min(w, third);
}

bool threeFactorSplit(const AxisGeometry* g, uint64_t* lengths) {
    uint64_t L = g->length, S = g->stridedCapacity, H = g->firstCapacity;
    if (stridedOrReordered(g)) {
        for (uint64_t s1 = ceilCubeRoot(L); s1 >= 1; s1--) {
            if (L % s1 != 0) continue;
            uint64_t rest = L / s1;
            for (uint64_t s2 = ceilSquareRoot(rest); s2 >= 1; s2--) {
                if (rest % s2 != 0 || s1 > S || s2 > S || rest / s2 > H) continue;
                lengths[0] = rest / s2;
                lengths[1] = s1;
                lengths[2] = s2;
                return true;
            }
        }
        return false;
    }
    for (uint64_t s1 = std::min(g->capacity, L); s1 >= 1; s1--) {
        if (L % s1 != 0) continue;
        uint64_t rest = L / s1;
        for (uint64_t s2 = ceilSquareRoot(rest); s2 >= 1; s2--) {
            if (rest % s2 != 0 || s2 > S || rest / s2 > S) continue;
            lengths[0] = s1;
            lengths[1] = s2;
            lengths[2] = rest / s2;
            return true;
        }
    }
    return false;
}

}  // namespace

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
