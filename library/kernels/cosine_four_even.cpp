// Even-length type IV through a complex transform of L = N/2: row element m
// holds (x[2m], x[2m+1]) on entry and (X[2m], X[2m+1]) on exit. With
// x'[m] = x[2m] - i x[N-1-2m] (sine: + i, the odd inputs negated),
// v[m] = x'[m] e^{i pi m/N}, V = the inverse transform of v and
// y[k] = V[k] e^{i pi (4k+1)/(4N)}:
//   X[2k] = 2 Re y[k], X[N-1-2k] = 2 Im y[k]
// (the sine transform, read backwards, exchanges the two). Twiddles come
// from the table regions of the kernel or are computed.
#include "kernels/cosine_four_steps.h"

#include "kernels/cosine_four_rows.h"
#include "kernels/cosine_four_twiddles.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

bool sineKind(const KernelGenState* st) { return st->dstType != 0; }

}  // namespace

void emitCosineFourEvenPre(KernelGenState* st) {
    if (st->status != 0) return;
    const RowPasses r = rowPasses(st, lengthOf(st));
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        CodeValue* reg = &st->temp[p];
        bool partial = openRowPass(st, r, p, &st->inoutID);
        emitCosineFourPreTwiddle(st, r.L, &st->inoutID);
        rowAddress(st, r, &st->sdataID, &st->inoutID);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);  // x[2m] in x
        reversedIndex(st, r, &st->blockInvocationID, &st->inoutID);
        rowAddress(st, r, &st->sdataID, &st->blockInvocationID);
        emitSharedLoad(st, &st->w, &st->sdataID);  // x[N-1-2m] in y
        emitAssign(st, &reg->parts[0], &st->loc_0.parts[0]);
        if (sineKind(st)) emitAssign(st, &reg->parts[1], &st->w.parts[1]);
        else emitNegate(st, &reg->parts[1], &st->w.parts[1]);
        emitMul(st, reg, reg, &st->mult, &st->loc_0);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
    storeRowPasses(st, r, false);
    st->directInput = 0;
}

void emitCosineFourEvenPost(KernelGenState* st) {
    if (st->status != 0) return;
    const RowPasses r = rowPasses(st, lengthOf(st));
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    CodeValue two = realImmediate(st, 2.0L);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        CodeValue* reg = &st->temp[p];
        bool partial = openRowPass(st, r, p, &st->inoutID);
        emitCosineFourPostTwiddle(st, r.L, &st->inoutID);
        rowAddress(st, r, &st->sdataID, &st->inoutID);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);
        emitMul(st, reg, &st->loc_0, &st->mult, nullptr);  // y[m]
        reversedIndex(st, r, &st->blockInvocationID, &st->inoutID);
        emitCosineFourPostTwiddle(st, r.L, &st->blockInvocationID);
        rowAddress(st, r, &st->sdataID, &st->blockInvocationID);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);
        emitMul(st, &st->w, &st->loc_0, &st->mult, nullptr);  // y[L-1-m]
        // Element m: (X[2m], X[2m+1]) with 2m+1 = N-1-2(L-1-m).
        if (sineKind(st)) {
            emitAssign(st, &reg->parts[0], &reg->parts[1]);
            emitAssign(st, &reg->parts[1], &st->w.parts[0]);
        } else {
            emitAssign(st, &reg->parts[1], &st->w.parts[1]);
        }
        emitMul(st, reg, reg, &two, nullptr);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
    storeRowPasses(st, r, false);
    st->directOutput = 0;
}

}  // namespace spekt::internal
