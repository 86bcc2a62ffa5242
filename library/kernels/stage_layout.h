// Per-stage quantities and shared-memory addressing used by the stage,
// exchange and layout-conversion generators.
#pragma once

#include <cstdint>

#include "kernels/generator_helpers.h"

namespace spekt::internal {


struct StageShape {
    bool strided;     // transform along work-group y
    CodeValue* t;     // the thread's index along the transform
    int64_t width;    // threads of the group along the transform
    int64_t N;        // transformLength
    int64_t R;        // radix
    int64_t u;        // registers per thread in this stage
    int64_t K;        // register groups
    int64_t T;        // threads that hold butterflies
};

inline StageShape stageShape(KernelGenState* st, int64_t radix) {
    StageShape s{};
    s.strided = st->kernelVariant != 0;
    s.t = s.strided ? &st->localId[1] : &st->localId[0];
    s.width = s.strided ? groupY(st) : groupX(st);
    s.N = lengthOf(st);
    s.R = radix;
    s.u = (radix >= 2 && radix < 33) ? st->registersPerRadix[radix] : 0;
    if (s.u < radix) s.u = radix;
    s.K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    s.T = ceilDiv(s.N, s.u * s.K);
    return s;
}

// The stage's registers fit the kernel's register array (a planner slip
// would otherwise index past it); status 6 when they do not.
inline bool stageFitsRegisters(KernelGenState* st, const StageShape& s) {
    if (st->temp != nullptr && s.u <= st->registersPerThread && s.K * st->registersPerThread <= st->tempCount)
        return true;
    setStatus(st, kGenUnsupported);
    return false;
}

// The temp slot of virtual register v.
inline CodeValue* virtualRegister(KernelGenState* st, const StageShape& s, int64_t v) {
    return &st->temp[st->registersPerThread * (v / s.u) + v % s.u];
}

// Virtual register of element j of butterfly i in group k.
inline int64_t butterflyElement(const StageShape& s, int64_t k, int64_t i, int64_t j) {
    return (s.u * k) / s.R + i + j * ((s.u * s.K) / s.R);
}

// Calls body(i, n) for each butterfly i of register group k that the stage
// has, n being its index among all the thread's butterflies: inside
// "if (t < T)" when some threads hold none, and inside "if (t < N/R - n*T)"
// for a butterfly that only the first threads hold.
template <class Body>
void forEachGroupButterfly(KernelGenState* st, const StageShape& s, int64_t k, Body body) {
    BlockGuard threads(st, openIfLess(st, s.T != s.width, s.t, s.T));
    for (int64_t i = 0; i < s.u / s.R; i++) {
        int64_t n = (s.u * k) / s.R + i;
        if (s.R * n * s.T > s.N) continue;
        BlockGuard firstThreads(st, openIfLess(st, s.N < s.R * (n + 1) * s.T, s.t, s.N / s.R - n * s.T));
        body(i, n);
    }
}

// Items in rows of W = affineRowWidth, item t = x + W * y: butterfly
// b = t + n * T of a stage whose sub-transforms are s >= W long is
// b = x + W * L with L = y + n * T / W, so b % s = x + W * (L % (s / W)) and
// b / s = L / (s / W): only the row enters a division, and positions stay
// linear along the row. Writes b % s to stageInvocationID and, with
// `block`, (b / s) * s to blockInvocationID; false (nothing written) where
// the plain form applies (first stage, rows not dividing the butterflies).
inline bool rowButterflyPosition(KernelGenState* st, const StageShape& s, int64_t subLength, int64_t n,
                                 bool block) {
    int64_t W = st->affineRowWidth;
    if (W <= 0 || s.strided || subLength < W || subLength % W != 0 || s.T % W != 0) return false;
    int64_t span = subLength / W;
    addImmediate(st, &st->tempInt2, &st->rowItem[1], n * (s.T / W));
    modImmediate(st, &st->stageInvocationID, &st->tempInt2, span);
    mulImmediate(st, &st->stageInvocationID, &st->stageInvocationID, W);
    emitAdd(st, &st->stageInvocationID, &st->stageInvocationID, &st->rowItem[0]);
    if (!block) return true;
    divImmediate(st, &st->blockInvocationID, &st->tempInt2, span);
    mulImmediate(st, &st->blockInvocationID, &st->blockInvocationID, subLength);
    return true;
}

// A convolution kernel that runs its stages more than once.
inline bool convolvesRepeatedly(const KernelGenState* st) {
    return (st->convolutionHere || (st->useBluestein && st->bluesteinConvolutionHere)) &&
           (st->convolutionFeatureCount > 1 || st->convolutionKernelCount > 1);
}

inline bool realToRealKernel(const KernelGenState* st) { return st->dctType || st->dstType; }

// Bank padding: one unused slot after every sharedBanks/2 elements of sdataID.
inline void paddedAddress(KernelGenState* st) {
    if (!st->bankPadding || st->kernelVariant != 0) return;
    int64_t B = st->sharedBanks / 2;
    divImmediate(st, &st->tempInt, &st->sdataID, B);
    mulImmediate(st, &st->tempInt, &st->tempInt, B + 1);
    modImmediate(st, &st->sdataID, &st->sdataID, B);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
}

// Contiguous kernels holding several sequences: move to this thread's row.
// Stage loads go through tempInt, exchanges through combinedID.
inline void rowOffset(KernelGenState* st, CodeValue* scratch) {
    if (st->kernelVariant != 0 || groupY(st) <= 1) return;
    emitMul(st, scratch, &st->sharedStride, &st->localId[1], nullptr);
    emitAdd(st, &st->sdataID, &st->sdataID, scratch);
}

// Strided kernels: positions are sharedStride apart, the x thread picks its sequence.
inline void stridedAddress(KernelGenState* st) {
    emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
}

// sdataID = base position, then mapped to the current shared layout.
inline void sharedPosition(KernelGenState* st, const CodeValue* base, int64_t plus, CodeValue* rowScratch) {
    addImmediate(st, &st->sdataID, base, plus);
    if (st->kernelVariant != 0) {
        stridedAddress(st);
        return;
    }
    paddedAddress(st);
    rowOffset(st, rowScratch);
}

}  // namespace spekt::internal
