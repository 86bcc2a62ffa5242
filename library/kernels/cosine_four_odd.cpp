// Odd-length type IV through a complex transform of the same length L: no
// twiddles, only a signed permutation before the transform and a permuted
// +-(Re +- Im) combination after it. Before: element k takes t = 4k + L/2 of
// the 4L-periodic extension of x (x on [0, L), -x mirrored on [L, 2L), -x on
// [2L, 3L), x mirrored on [3L, 4L)). After: element k of quarter q reads
// the spectrum at j (2k+1, L-1-2k, 2k-(L-1), 2L-1-2k by quarter, L as 0).
// The sine transform negates the odd inputs and reverses the outputs. With
// two sequences packed in one row the spectra are separated first:
// A[j] = (Z[j] + conj Z[L-j]) / 2, B[j] = (Z[j] - conj Z[L-j]) / 2i.
#include "kernels/cosine_four_steps.h"

#include "kernels/cosine_four_rows.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

bool sineKind(const KernelGenState* st) { return st->dstType != 0; }

// inoutID = j for element k = blockInvocationID, and stageInvocationID = 1
// in the quarters whose imaginary sign follows (k/2) mod 2 (the first and
// the third), 0 in the others.
void spectrumIndex(KernelGenState* st, int64_t L) {
    struct Quarter { int64_t lo, hi, sign, offset, follows; };
    const Quarter quarters[] = {{0, L / 4, 1, 1, 1}, {L / 4, L / 2, -1, L - 1, 0},
                                {L / 2, 3 * L / 4, 1, -(L - 1), 1}, {3 * L / 4, L, -1, 2 * L - 1, 0}};
    const CodeValue* k = &st->blockInvocationID;
    for (const Quarter& q : quarters) {
        if (q.lo >= q.hi) continue;
        int blocks = openRange(st, k, q.lo, q.hi, q.lo > 0, q.hi < L);
        mulImmediate(st, &st->inoutID, k, 2);
        placeSigned(st, &st->inoutID, &st->inoutID, q.sign, q.offset);
        CodeValue follows = immediate(q.follows);
        emitAssign(st, &st->stageInvocationID, &follows);
        closeBlocks(st, blocks);
    }
    CodeValue length = immediate(L);
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->inoutID, &length);
    emitAssign(st, &st->inoutID, &zero);
    emitEnd(st);
}

// out = (((k+1)/2) odd ? -re : re) + (((k/2) mod 2 == follows) ? im : -im)
// for k = blockInvocationID.
void combine(KernelGenState* st, CodeValue* out, const CodeValue* re, const CodeValue* im) {
    const CodeValue* k = &st->blockInvocationID;
    CodeValue zero = immediate(0);
    addImmediate(st, &st->tempInt, k, 1);
    divImmediate(st, &st->tempInt, &st->tempInt, 2);
    modImmediate(st, &st->tempInt, &st->tempInt, 2);
    emitIfGreater(st, &st->tempInt, &zero);
    emitNegate(st, out, re);
    emitElse(st);
    emitAssign(st, out, re);
    emitEnd(st);
    divImmediate(st, &st->tempInt, k, 2);
    modImmediate(st, &st->tempInt, &st->tempInt, 2);
    emitIfEqual(st, &st->tempInt, &st->stageInvocationID);
    emitAdd(st, out, out, im);
    emitElse(st);
    emitSub(st, out, out, im);
    emitEnd(st);
}

// Packed rows: temp = twice A[j] (re, im), mult = twice B[j], from
// loc_0 = Z[j] and w = Z[L-j].
void separateSpectra(KernelGenState* st, CodeValue* a) {
    CodeValue* z = &st->loc_0;
    CodeValue* m = &st->w;
    CodeValue* b = &st->mult;
    emitAdd(st, &a->parts[0], &z->parts[0], &m->parts[0]);
    emitSub(st, &a->parts[1], &z->parts[1], &m->parts[1]);
    emitAdd(st, &b->parts[0], &z->parts[1], &m->parts[1]);
    emitSub(st, &b->parts[1], &m->parts[0], &z->parts[0]);
}

}  // namespace

void emitCosineFourOddPre(KernelGenState* st) {
    if (st->status != 0) return;
    const RowPasses r = rowPasses(st, lengthOf(st));
    const int64_t L = r.L;
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    CodeValue one = immediate(1);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        CodeValue* reg = &st->temp[p];
        bool partial = openRowPass(st, r, p, &st->inoutID);
        mulImmediate(st, &st->inoutID, &st->inoutID, 4);
        addImmediate(st, &st->inoutID, &st->inoutID, L / 2);
        emitExtensionFold(st, L, &st->sdataID, &st->inoutID);
        if (sineKind(st)) modImmediate(st, &st->blockInvocationID, &st->sdataID, 2);
        rowAddress(st, r, &st->sdataID, &st->sdataID);
        emitSharedLoad(st, reg, &st->sdataID);
        if (sineKind(st)) {
            emitIfEqual(st, &st->blockInvocationID, &one);
            emitNegate(st, reg, reg);
            emitEnd(st);
        }
        int blocks = openRange(st, &st->inoutID, L, 3 * L, true, true);
        emitNegate(st, reg, reg);
        closeBlocks(st, blocks);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
    storeRowPasses(st, r, false);
    st->directInput = 0;
}

void emitCosineFourOddPost(KernelGenState* st) {
    if (st->status != 0) return;
    const RowPasses r = rowPasses(st, lengthOf(st));
    const int64_t L = r.L;
    const bool packed = st->r2cPackingHere != 0;
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    long double half = std::strtold(kSqrtHalf, nullptr);
    CodeValue scale = realImmediate(st, packed ? half : 2 * half);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        CodeValue* reg = &st->temp[p];
        bool partial = openRowPass(st, r, p, &st->blockInvocationID);
        spectrumIndex(st, L);
        rowAddress(st, r, &st->sdataID, &st->inoutID);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);
        if (packed) {
            CodeValue length = immediate(L);
            CodeValue zero = immediate(0);
            emitSub(st, &st->sdataID, &length, &st->inoutID);
            emitIfEqual(st, &st->sdataID, &length);
            emitAssign(st, &st->sdataID, &zero);
            emitEnd(st);
            rowAddress(st, r, &st->sdataID, &st->sdataID);
            emitSharedLoad(st, &st->w, &st->sdataID);
            separateSpectra(st, reg);
            combine(st, &st->w.parts[0], &reg->parts[0], &reg->parts[1]);
            combine(st, &st->w.parts[1], &st->mult.parts[0], &st->mult.parts[1]);
            emitMul(st, reg, &st->w, &scale, nullptr);
        } else {
            combine(st, &reg->parts[0], &st->loc_0.parts[0], &st->loc_0.parts[1]);
            emitMul(st, &reg->parts[0], &reg->parts[0], &scale, nullptr);
        }
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
    storeRowPasses(st, r, sineKind(st));
    st->directOutput = 0;
}

}  // namespace spekt::internal
