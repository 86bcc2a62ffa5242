// The quarter-wave combination of types II and III. After the forward
// stages of a 1200 kernel (index 1) the spectrum V of the reordered
// sequence gives X[k] = Re(t) and X[L - k] = -Im(t) with
// t = 2 V[k] e^(-i pi k / 2L). Before the inverse stages of a 1300 kernel
// (index 0) the inputs A = X[k] and B = X[L - k] (B = 0 for k = 0) become
// V[k] = (A - iB) e^(i pi k / 2L) and V[L - k] = (A + iB) e^(-i pi k / 2L).
// One thread handles k and L - k, so the pairs need no barrier. Sine kinds
// read (index 0) or leave (index 1) the sequence reversed.
#include "kernels/cosine_passes.h"
#include "kernels/cosine_steps.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// A sine type III input or a sine type II output runs reversed through the
// cosine identity.
bool reversesBefore(const KernelGenState* st) {
    return (st->dstType == 2 && st->inverse) || (st->dstType == 3 && !st->inverse);
}
bool reversesAfter(const KernelGenState* st) {
    return (st->dstType == 2 && !st->inverse) || (st->dstType == 3 && st->inverse);
}

// sdataID = the position of element `mirror ? L - 1 - k : k` of
// combinedID's sequence.
void elementAddress(KernelGenState* st, const CosinePasses& w, bool mirror) {
    int64_t L = w.length;
    CodeValue last = immediate(L - 1);
    if (w.strided) {
        if (mirror) emitSub(st, &st->combinedID, &last, &st->combinedID);
        cosineRowAddress(st, w, &st->sdataID, &st->combinedID, &st->tempInt);
        return;
    }
    modImmediate(st, &st->sdataID, &st->combinedID, L);
    if (mirror) emitSub(st, &st->sdataID, &last, &st->sdataID);
    cosineRowAddress(st, w, &st->sdataID, &st->sdataID, &st->tempInt);
}

// Every sequence reversed in place: loaded mirrored into the registers,
// stored back in order once every thread has loaded.
void reverseSequences(KernelGenState* st, int64_t L) {
    CosinePasses w = cosinePasses(st, L, st->stridedAxis != 0);
    if (!elementsFitRegisters(st, 1, w.count)) return;
    for (int store = 0; store < 2; store++) {
        emitBarrier(st);
        BlockGuard enabled(st, openEnabledThreads(st));
        for (int64_t p = 0; p < w.count; p++) {
            BlockGuard pass(st, openCosinePass(st, w, p));
            elementAddress(st, w, store == 0);
            if (store) emitSharedStore(st, &st->sdataID, &st->temp[p]);
            else emitSharedLoad(st, &st->temp[p], &st->sdataID);
        }
    }
}

// mult = e^(i pi k / 2L) (index 0) or 2 e^(-i pi k / 2L) (index 1; without
// the 2 when two packed sequences are separated afterwards).
void quarterWaveTwiddle(KernelGenState* st, const CosinePasses& items, int64_t L, int index) {
    const CodeValue* k = &st->combinedID;
    if (!items.strided) {
        modImmediate(st, &st->tempInt, &st->combinedID, items.length);
        k = &st->tempInt;
    }
    bool doubled = index == 1 && !st->r2cPackingHere;
    CodeValue two = realImmediate(st, 2.0L);
    if (st->useTwiddleLUT) {
        addImmediate(st, &st->tempInt, k, st->cosineLutOffset);
        emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
        if (index == 1) {
            if (doubled) emitMul(st, &st->mult, &st->mult, &two, nullptr);
            emitConjugate(st, &st->mult, &st->mult);
        }
        return;
    }
    long double f = kernelPi(st) / 2.0L / (long double)L;
    CodeValue factor = realImmediate(st, index == 0 ? f : -f);
    emitMul(st, &st->loc_0x, k, &factor, nullptr);
    emitSinCos(st, &st->mult, &st->loc_0x);
    if (doubled) emitMul(st, &st->mult, &st->mult, &two, nullptr);
}

// sdataID = the position of k, inoutID = that of its partner L - k (k
// itself for k = 0). The items are the M = L / 2 + 1 pairs of each sequence.
void pairAddresses(KernelGenState* st, const CosinePasses& items, int64_t L) {
    int64_t M = items.length;
    CodeValue zero = immediate(0);
    if (items.strided) {
        emitMul(st, &st->sdataID, &st->combinedID, &st->sharedStride, nullptr);
        CodeValue end = immediate(L * st->sharedStride.intValue);
        emitSub(st, &st->inoutID, &end, &st->sdataID);
    } else {
        modImmediate(st, &st->sdataID, &st->combinedID, M);
        CodeValue length = immediate(L);
        emitSub(st, &st->inoutID, &length, &st->sdataID);
    }
    emitIfEqual(st, &st->sdataID, &zero);
    emitAssign(st, &st->inoutID, &st->sdataID);
    emitEnd(st);
    if (items.strided) {
        emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->localId[0]);
        return;
    }
    divImmediate(st, &st->tempInt, &st->combinedID, M);
    emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
}

// Index 0: V[k] and V[L - k] from A = element k and B = element L - k.
void combineBeforeStages(KernelGenState* st, int64_t M) {
    CodeValue* a = &st->loc_0;
    CodeValue* b = &st->w;
    CodeValue* t0 = &st->temp[0];
    CodeValue* t1 = &st->temp[1];
    emitSharedLoad(st, a, &st->sdataID);
    emitSharedLoad(st, b, &st->inoutID);
    modImmediate(st, &st->tempInt, &st->combinedID, M);
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->tempInt, &zero);
    zeroInitialize(st, b);  // the partner of k = 0 counts as zero
    emitEnd(st);
    emitAssign(st, &t0->parts[0], &b->parts[1]);  // t0 = (B.y, B.x)
    emitAssign(st, &t0->parts[1], &b->parts[0]);
    emitSub(st, &t1->parts[0], &a->parts[0], &t0->parts[0]);  // t1 = A + iB
    emitAdd(st, &t1->parts[1], &a->parts[1], &t0->parts[1]);
    emitAdd(st, &b->parts[0], &a->parts[0], &t0->parts[0]);  // w = A - iB
    emitSub(st, &b->parts[1], &a->parts[1], &t0->parts[1]);
    emitMul(st, t0, b, &st->mult, nullptr);
    emitConjugate(st, &st->mult, &st->mult);
    emitMul(st, a, t1, &st->mult, nullptr);
    // k's value last, so that k = 0 and k = L / 2 keep it.
    emitSharedStore(st, &st->inoutID, a);
    emitSharedStore(st, &st->sdataID, t0);
}

// Index 1, one sequence: X[k] in the x part at k, X[L - k] at L - k.
void combineAfterStages(KernelGenState* st) {
    CodeValue* t0 = &st->temp[0];
    emitSharedLoad(st, &st->loc_0, &st->sdataID);
    emitMul(st, t0, &st->loc_0, &st->mult, nullptr);
    emitNegate(st, &st->w.parts[0], &t0->parts[1]);
    emitSharedStore(st, &st->inoutID, &st->w);
    emitSharedStore(st, &st->sdataID, t0);
}

// Index 1, two packed sequences: Z = V1 + i V2 is split into the halves
// A + conj(B) = 2 V1[k] and (B - A) conjugated-swapped for V2, each turned
// into its type II result; (X1, X2) is left at k and at L - k.
void separateAfterStages(KernelGenState* st) {
    CodeValue* a = &st->loc_0;
    CodeValue* b = &st->w;
    CodeValue* t0 = &st->temp[0];
    CodeValue* t1 = &st->temp[1];
    emitSharedLoad(st, a, &st->sdataID);
    emitSharedLoad(st, b, &st->inoutID);
    emitAdd(st, &t0->parts[0], &a->parts[0], &b->parts[0]);
    emitSub(st, &t0->parts[1], &a->parts[1], &b->parts[1]);
    emitSub(st, &t1->parts[0], &b->parts[0], &a->parts[0]);
    emitAdd(st, &t1->parts[1], &a->parts[1], &b->parts[1]);
    emitMul(st, a, t0, &st->mult, nullptr);
    emitConjugate(st, &st->mult, &st->mult);
    emitMul(st, b, t1, &st->mult, nullptr);
    emitAssign(st, &t0->parts[0], &a->parts[0]);
    emitAssign(st, &t0->parts[1], &b->parts[1]);
    emitNegate(st, &t1->parts[0], &a->parts[1]);
    emitNegate(st, &t1->parts[1], &b->parts[0]);
    emitSharedStore(st, &st->inoutID, t1);
    emitSharedStore(st, &st->sdataID, t0);
}

}  // namespace

void emitCosineQuarterWaveCombination(KernelGenState* st, int index) {
    if (st->status != 0) return;
    int64_t L = cosineStepLength(st, index);
    int64_t M = L / 2 + 1;
    // The combination uses two registers as scratch.
    if (!elementsFitRegisters(st, 1, 2)) return;
    if (index == 0 && reversesBefore(st)) reverseSequences(st, L);
    CosinePasses items = cosinePasses(st, M, st->stridedAxis != 0);
    emitBarrier(st);
    {
        BlockGuard enabled(st, openEnabledThreads(st));
        for (int64_t p = 0; p < items.count; p++) {
            BlockGuard pass(st, openCosinePass(st, items, p));
            quarterWaveTwiddle(st, items, L, index);
            pairAddresses(st, items, L);
            if (index == 0) combineBeforeStages(st, M);
            else if (st->r2cPackingHere) separateAfterStages(st);
            else combineAfterStages(st);
        }
    }
    if (index == 1 && reversesAfter(st)) reverseSequences(st, L);
}

}  // namespace spekt::internal
