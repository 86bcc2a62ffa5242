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
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

bool sineKind(const KernelGenState* st) { return st->dstType != 0; }

// mult.x <-> mult.y, through w.x.
void swapTwiddleParts(KernelGenState* st) {
    emitAssign(st, &st->w.parts[0], &st->mult.parts[1]);
    emitAssign(st, &st->mult.parts[1], &st->mult.parts[0]);
    emitAssign(st, &st->mult.parts[0], &st->w.parts[0]);
}

// mult = e^{i pi k / N} for element k < L. The table holds a = pi i / N for
// i <= L/2 + 1; beyond L/2, e^{i pi k/N} = i conj(e^{i pi (L-k)/N}).
void preTwiddle(KernelGenState* st, int64_t L, const CodeValue* k) {
    if (!st->useTwiddleLUT) {
        CodeValue step = realImmediate(st, kernelPi(st) / (2 * L));
        emitMul(st, &st->angle, k, &step, nullptr);
        emitSinCos(st, &st->mult, &st->angle);
        return;
    }
    CodeValue half = immediate(L / 2);
    emitAssign(st, &st->tempInt, k);
    emitIfGreater(st, k, &half);
    CodeValue length = immediate(L);
    emitSub(st, &st->tempInt, &length, k);
    emitEnd(st);
    addImmediate(st, &st->tempInt, &st->tempInt, st->cosineLutOffset);
    emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
    emitIfGreater(st, k, &half);
    swapTwiddleParts(st);
    emitEnd(st);
}

// mult = e^{i pi (4k+1) / (4N)} for element k < L. The table holds
// e^{-i pi (2i+1) / (4N)} for i < L: conjugated at i = 2k, and for 2k >= L
// at i = 2k - L times e^{i pi / 4}.
void postTwiddle(KernelGenState* st, int64_t L, const CodeValue* k) {
    if (!st->useTwiddleLUT) {
        mulImmediate(st, &st->tempInt, k, 4);
        emitIncrement(st, &st->tempInt);
        CodeValue step = realImmediate(st, kernelPi(st) / (8 * L));
        emitMul(st, &st->angle, &st->tempInt, &step, nullptr);
        emitSinCos(st, &st->mult, &st->angle);
        return;
    }
    mulImmediate(st, &st->tempInt, k, 2);
    CodeValue length = immediate(L);
    emitIfGreaterEqual(st, &st->tempInt, &length);
    emitSub(st, &st->tempInt, &st->tempInt, &length);
    emitEnd(st);
    addImmediate(st, &st->tempInt, &st->tempInt, st->cosineLutOffset2);
    emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
    emitConjugate(st, &st->mult, &st->mult);
    CodeValue second = immediate((L + 1) / 2);
    emitIfGreaterEqual(st, k, &second);
    long double h = std::strtold(kSqrtHalf, nullptr);
    CodeValue eighth{};
    setComplexConstant(st, &eighth, st->complexType, h, h);
    emitMul(st, &st->mult, &st->mult, &eighth, &st->w);
    emitEnd(st);
}

}  // namespace

void emitCosineFourEvenPre(KernelGenState* st) {
    if (st->status != 0) return;
    const RowPasses r = rowPasses(st, lengthOf(st));
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        CodeValue* reg = &st->temp[p];
        bool partial = openRowPass(st, r, p, &st->inoutID);
        preTwiddle(st, r.L, &st->inoutID);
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
        postTwiddle(st, r.L, &st->inoutID);
        rowAddress(st, r, &st->sdataID, &st->inoutID);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);
        emitMul(st, reg, &st->loc_0, &st->mult, nullptr);  // y[m]
        reversedIndex(st, r, &st->blockInvocationID, &st->inoutID);
        postTwiddle(st, r.L, &st->blockInvocationID);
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
