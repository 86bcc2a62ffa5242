// Type I cosine and sine transforms as complex transforms of the extended
// sequence: the even extension x[0], ..., x[L-1], x[L-2], ..., x[1] of
// length 2L - 2 (cosine) or the odd one 0, x[0], ..., x[L-1], 0, -x[L-1],
// ..., -x[0] of length 2L + 2 (sine). The read left x[j] at position j
// (cosine) or j + 1 (sine) of its row; each pass copies one element of
// every row to its mirrored position. Sources and targets of a pass are
// disjoint, so no barrier is needed between passes.
#include "kernels/cosine_steps.h"

#include "kernels/cosine_passes.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/memory_cosine.h"

namespace spekt::internal {


namespace {

int64_t readLength(const KernelGenState* st) {
    if (st->zeroPadLimitInput) return st->zeroPadReadLimit[st->axisId];
    int64_t n = lengthOf(st);
    return st->dstType == 1 ? (n - 2) / 2 : (n + 2) / 2;
}

// inoutID = the mirrored position c - k, sdataID = the position of k (both
// in sdata, on the element's row); k is in tempInt (linear enumeration) or
// combinedID (strided).
void mirrorAddresses(KernelGenState* st, const CosinePasses& w, int64_t c) {
    if (w.strided) {
        emitMul(st, &st->tempInt, &st->combinedID, &st->sharedStride, nullptr);
        addImmediate(st, &st->inoutID, &st->localId[0], c * st->sharedStride.intValue);
        emitSub(st, &st->inoutID, &st->inoutID, &st->tempInt);
        emitAdd(st, &st->sdataID, &st->localId[0], &st->tempInt);
        return;
    }
    divImmediate(st, &st->sdataID, &st->combinedID, w.length);
    emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
    addImmediate(st, &st->inoutID, &st->sdataID, c);
    emitSub(st, &st->inoutID, &st->inoutID, &st->tempInt);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
}

// Sine: positions 0 and L + 1 of the row are the zeros of the extension.
void zeroSineEnds(KernelGenState* st, const CosinePasses& w, const CodeValue* k) {
    CodeValue zero = immediate(0);
    emitIfEqual(st, k, &zero);
    BlockGuard first(st);
    emitSharedZero(st, &st->sdataID);
    int64_t step = st->stridedAxis ? st->sharedStride.intValue : 1;
    addImmediate(st, &st->tempInt, &st->sdataID, (w.length + 1) * step);
    emitSharedZero(st, &st->tempInt);
}

void extendPass(KernelGenState* st, const CosinePasses& w, int64_t p) {
    bool sine = st->dstType == 1;
    int64_t L = w.length;
    const CodeValue* k = w.strided ? &st->combinedID : &st->tempInt;
    if (!w.strided) modImmediate(st, &st->tempInt, &st->combinedID, L);
    CodeValue zero = immediate(0);
    // Cosine: the first and last element stay where they are.
    bool inner = !sine;
    if (inner) {
        emitIfGreater(st, k, &zero);
        ifLessImmediate(st, k, L - 1);
    }
    mirrorAddresses(st, w, sine ? 2 * L + 1 : 2 * L - 2);
    if (sine) {
        if (cosinePassHoldsFirst(st, w, p)) zeroSineEnds(st, w, k);
        emitSineOneShift(st);
    }
    emitSharedLoad(st, &st->loc_0, &st->sdataID);
    if (sine) emitNegate(st, &st->loc_0, &st->loc_0);
    emitSharedStore(st, &st->inoutID, &st->loc_0);
    if (inner) {
        emitEnd(st);
        emitEnd(st);
    }
}

}  // namespace

void emitCosineTypeOneExtension(KernelGenState* st) {
    if (st->status != 0) return;
    CosinePasses w = cosinePasses(st, readLength(st), st->stridedAxis != 0);
    emitBarrier(st);
    BlockGuard enabled(st, openEnabledThreads(st));
    for (int64_t p = 0; p < w.count; p++) {
        BlockGuard pass(st, openCosinePass(st, w, p));
        extendPass(st, w, p);
    }
}

}  // namespace spekt::internal
