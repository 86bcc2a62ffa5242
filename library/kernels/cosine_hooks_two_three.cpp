// Multi-kernel types II and III. A 1210 axis (type II forward, type III
// inverse) reads its reals in even-odd order and writes the quarter-wave
// combination of the spectrum; a 1310 axis reads the quarter-wave
// combination of its reals and writes in even-odd order. Sine kinds negate
// the odd reals of the even-odd side and reverse the quarter-wave side.
#include "kernels/cosine_hook_routines.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"

namespace spekt::internal {


namespace {

bool sine(const KernelGenState* st) { return st->dstType != 0; }

// Reals of a sequence: on a Bluestein axis the side's prefix limit, not the
// padded length the kernels transform.
int64_t realsPerSequence(const KernelGenState* st, int direction) {
    int64_t limit = sidePrefixLimit(st, direction);
    return limit != 0 ? limit : st->axisLength.intValue;
}

// o = (N - 1) - i.
void reversed(KernelGenState* st, CodeValue* o, const CodeValue* i, int64_t N) {
    CodeValue last = immediate(N - 1);
    emitSub(st, o, &last, i);
}

// inoutID2 = N - i, or 0 for i = 0: the partner of element i.
void partner(KernelGenState* st, const CodeValue* i, int64_t N) {
    CodeValue length = immediate(N);
    emitSub(st, &st->inoutID2, &length, i);
    emitIfEqual(st, &st->inoutID2, &length);
    CodeValue zero = immediate(0);
    emitAssign(st, &st->inoutID2, &zero);
    emitEnd(st);
}

// mult = e^(i pi i / 2N) from the table's N/2 + 2 entries (above N/2 the
// angle pi/2 - pi (N - i) / 2N: the entry of N - i with its parts
// exchanged), or computed; `sign` -1 gives the conjugate angle.
void quarterWaveTwiddle(KernelGenState* st, const CodeValue* i, int64_t N, int sign) {
    CodeValue* mult = &st->mult;
    CodeValue* scratch = &st->w.parts[0];
    if (!st->useTwiddleLUT) {
        CodeValue factor = realImmediate(st, sign * kernelPi(st) / 2.0L / (long double)N);
        emitMul(st, scratch, i, &factor, nullptr);
        emitSinCos(st, mult, scratch);
        return;
    }
    ifLessImmediate(st, i, N / 2 + 1);
    emitAssign(st, &st->tempInt, i);
    emitElse(st);
    CodeValue length = immediate(N);
    emitSub(st, &st->tempInt, &length, i);
    emitEnd(st);
    addImmediate(st, &st->tempInt, &st->tempInt, st->cosineLutOffset);
    emitGlobalLoad(st, mult, &st->twiddleLUT, &st->tempInt);
    ifGreaterEqualImmediate(st, i, N / 2 + 1);
    emitAssign(st, scratch, &mult->parts[1]);
    emitAssign(st, &mult->parts[1], &mult->parts[0]);
    emitAssign(st, &mult->parts[0], scratch);
    emitEnd(st);
    if (sign < 0) emitConjugate(st, mult, mult);
}

}  // namespace

void emitEvenOddRemap(KernelGenState* st, CodeValue* i, int direction) {
    if (st->status != 0) return;
    int64_t N = realsPerSequence(st, direction);
    CodeValue* o = &st->stageInvocationID;
    ifLessImmediate(st, i, N);
    mulImmediate(st, o, i, 2);
    ifGreaterEqualImmediate(st, i, ceilDiv(N, 2));
    CodeValue top = immediate(2 * N - 1);
    emitSub(st, o, &top, o);
    emitEnd(st);
    swapValues(st, o, i);
}

void emitEvenOddFixup(KernelGenState* st, CodeValue* i, CodeValue* value) {
    if (st->status != 0 || !sine(st)) return;
    // i names the real element now.
    modImmediate(st, &st->tempInt, i, 2);
    CodeValue one = immediate(1);
    emitIfEqual(st, &st->tempInt, &one);
    emitNegate(st, value, value);
    emitEnd(st);
}

void emitEvenOddRestore(KernelGenState* st, CodeValue* i) {
    if (st->status != 0) return;
    swapValues(st, &st->stageInvocationID, i);
    emitEnd(st);
}

void emitQuarterWaveRemap(KernelGenState* st, CodeValue* i, int direction) {
    if (st->status != 0) return;
    int64_t N = realsPerSequence(st, direction);
    CodeValue* o = &st->stageInvocationID;
    bool reading = direction == kMemoryRead;
    if (!sine(st) && !reading) return;
    ifLessImmediate(st, i, N);
    if (!sine(st)) {
        partner(st, i, N);
        return;
    }
    reversed(st, o, i, N);
    if (reading) {
        // The partner of the reversed sequence's element i is real i - 1
        // (N - 1 for i = 0).
        partner(st, i, N);
        reversed(st, &st->inoutID2, &st->inoutID2, N);
    }
    swapValues(st, o, i);
}

void emitQuarterWaveFixup(KernelGenState* st, CodeValue* i, CodeValue* value, int direction) {
    if (st->status != 0) return;
    int64_t N = realsPerSequence(st, direction);
    bool reading = direction == kMemoryRead;
    // The twiddle belongs to the complex position.
    if (sine(st)) swapValues(st, i, &st->stageInvocationID);
    ifLessImmediate(st, i, N);
    quarterWaveTwiddle(st, i, N, reading ? 1 : -1);
    if (reading) {
        emitNegate(st, &value->parts[1], &value->parts[1]);  // A - iB from (A, B)
    } else {
        CodeValue two = realImmediate(st, 2.0L);
        emitMul(st, &st->mult, &st->mult, &two, nullptr);
    }
    emitMul(st, value, value, &st->mult, &st->w);
    emitEnd(st);
    if (sine(st)) swapValues(st, &st->stageInvocationID, i);
}

void emitQuarterWaveRestore(KernelGenState* st, CodeValue* i, int direction) {
    if (st->status != 0) return;
    bool reading = direction == kMemoryRead;
    if (!sine(st) && !reading) return;
    if (sine(st)) swapValues(st, &st->stageInvocationID, i);
    emitEnd(st);
}

}  // namespace spekt::internal
