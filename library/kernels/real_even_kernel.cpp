// Spekt_main_R2C. With Z the half-length spectrum, H = N/2 and
// W = exp(-2 pi i k / N), the forward step is
//   X[k] = (Z[k] + conj Z[H-k]) / 2 - i W (Z[k] - conj Z[H-k]) / 2,
//   X[H-k] = conj of the same with the sign of the second term flipped,
// X[0] and X[H] the sum and difference of Re Z[0] and Im Z[0], and for N a
// multiple of 4 X[N/4] = conj Z[N/4]. The inverse undoes it without the
// halving: Z[k] = (X[k] + conj X[H-k]) + i conj(W) (X[k] - conj X[H-k]).
#include "kernels/real_even_kernel.h"

#include "kernels/generator_helpers.h"
#include "kernels/kernel_assembly.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"

namespace spekt::internal {


namespace {

struct EvenShape {
    int64_t N, H, Q;  // real length, half length, threads per sequence
    bool quarter;     // N is a multiple of 4: thread 0 also takes X[N/4]
    bool inverse;
};

EvenShape evenShape(const KernelGenState* st) {
    EvenShape s{};
    s.N = st->axisLength.intValue;
    s.H = s.N / 2;
    s.Q = ceilDiv(s.N, 4);
    s.quarter = s.N % 4 == 0;
    s.inverse = st->inverseStages != 0;
    return s;
}

void threadIndex(KernelGenState* st, const EvenShape& s) {
    if (st->useWorkGroupShift[0]) {
        emitMul(st, &st->shiftX, &st->workGroupShift[0], &st->localSizeText[0], nullptr);
        emitAdd(st, &st->shiftX, &st->shiftX, &st->globalId[0]);
    } else {
        emitAssign(st, &st->shiftX, &st->globalId[0]);
    }
    modImmediate(st, &st->inoutID_x, &st->shiftX, s.Q);
}

// shiftZ = where the thread's sequence starts on one side.
void sequenceOffset(KernelGenState* st, const EvenShape& s, int direction) {
    const CodeValue* S = direction == kMemoryRead ? st->inputStride : st->outputStride;
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    divImmediate(st, &st->tempInt, &st->shiftX, s.Q);
    int64_t D = st->dimensionCount;
    for (int64_t i = 1; i < D; i++) {
        emitMod(st, &st->shiftY, &st->tempInt, &st->axisSizes[i]);
        emitMul(st, &st->shiftY, &st->shiftY, &S[i], nullptr);
        emitAdd(st, &st->shiftZ, &st->shiftZ, &st->shiftY);
        if (i + 1 < D) emitDiv(st, &st->tempInt, &st->tempInt, &st->axisSizes[i]);
    }
    emitHigherDimensionOffsets(st, direction, false);
}

int64_t threadCount(const KernelGenState* st, const EvenShape& s) {
    int64_t n = s.Q;
    for (int64_t i = 1; i < st->dimensionCount; i++) n *= st->axisSizes[i].intValue;
    return n;
}

// inoutID = element k, tempInt = element H - k (H for k = 0) and, for k = 0
// with a quarter element, tempInt2 = element N/4, of the side at shiftZ.
void pairIndices(KernelGenState* st, const EvenShape& s) {
    emitAdd(st, &st->inoutID, &st->inoutID_x, &st->shiftZ);
    CodeValue H = immediate(s.H);
    if (s.quarter) {
        CodeValue zero = immediate(0);
        emitIfEqual(st, &st->inoutID_x, &zero);
        emitAdd(st, &st->tempInt, &H, &st->shiftZ);
        addImmediate(st, &st->tempInt2, &st->shiftZ, s.Q);
        emitElse(st);
    }
    emitSub(st, &st->tempInt, &H, &st->inoutID_x);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->shiftZ);
    if (s.quarter) emitEnd(st);
}

// temp_0 = element k, temp_1 = element H - k, w = the quarter element.
void loadPair(KernelGenState* st, const EvenShape& s) {
    CodeValue* t = st->temp;
    pairIndices(st, s);
    emitGlobalLoad(st, &t[0], &st->inputs, &st->inoutID);
    emitGlobalLoad(st, &t[1], &st->inputs, &st->tempInt);
    if (!s.quarter) return;
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->inoutID_x, &zero);
    emitGlobalLoad(st, &st->w, &st->inputs, &st->tempInt2);
    emitEnd(st);
}

// k = 0: X[0], X[H] (forward) or Z[0] (inverse), and the quarter element.
void edgeElements(KernelGenState* st, const EvenShape& s) {
    CodeValue* t = st->temp;
    if (!s.inverse) {
        emitAssign(st, &t[2].parts[0], &t[0].parts[1]);
        emitNegate(st, &t[3].parts[0], &t[0].parts[1]);
        emitAdd(st, &t[2].parts[0], &t[2].parts[0], &t[0].parts[0]);  // Re Z0 + Im Z0
        emitAdd(st, &t[3].parts[0], &t[3].parts[0], &t[0].parts[0]);  // Re Z0 - Im Z0
    } else {
        emitSub(st, &t[2].parts[0], &t[0].parts[0], &t[1].parts[0]);  // X0 - XH
        emitAssign(st, &t[2].parts[1], &t[2].parts[0]);
        emitAdd(st, &t[2].parts[0], &t[0].parts[0], &t[1].parts[0]);  // X0 + XH
    }
    if (s.quarter) {
        emitConjugate(st, &st->w, &st->w);
        CodeValue two = realImmediate(st, 2.0L);
        if (s.inverse) emitMul(st, &st->w, &st->w, &two, nullptr);
    }
    emitGlobalStore(st, &st->outputs, &st->inoutID, &t[2]);
    if (!s.inverse) emitGlobalStore(st, &st->outputs, &st->tempInt, &t[3]);
    if (s.quarter) emitGlobalStore(st, &st->outputs, &st->tempInt2, &st->w);
}

// w = exp(+2 pi i k / N), conjugated in the forward step.
void twiddle(KernelGenState* st, const EvenShape& s) {
    if (st->useTwiddleLUT) {
        emitGlobalLoad(st, &st->w, &st->twiddleLUT, &st->inoutID_x);
    } else {
        CodeValue step = realImmediate(st, st->piValue / (long double)s.H);
        emitMul(st, &st->angle, &st->inoutID_x, &step, nullptr);
        emitSinCos(st, &st->w, &st->angle);
    }
    if (!s.inverse) emitConjugate(st, &st->w, &st->w);
}

// 0 < k < Q: the pair (k, H - k).
void innerPair(KernelGenState* st, const EvenShape& s) {
    CodeValue* t = st->temp;
    emitAdd(st, &t[2], &t[0], &t[1]);
    emitSub(st, &t[3], &t[0], &t[1]);
    if (!s.inverse) {
        CodeValue half = realImmediate(st, 0.5L);
        emitMul(st, &t[2], &t[2], &half, nullptr);
        emitMul(st, &t[3], &t[3], &half, nullptr);
    }
    twiddle(st, s);
    // t0 = (Re t3, Im t2): the difference term before its rotation.
    emitAssign(st, &t[0].parts[0], &t[3].parts[0]);
    emitAssign(st, &t[0].parts[1], &t[2].parts[1]);
    emitMul(st, &t[1], &t[0], &st->w, nullptr);
    emitAssign(st, &t[0].parts[0], &t[1].parts[1]);
    if (!s.inverse) {
        emitNegate(st, &t[0].parts[1], &t[1].parts[0]);                 // t0 = -i * t1
        emitSub(st, &t[1].parts[0], &t[2].parts[0], &t[0].parts[0]);
        emitSub(st, &t[1].parts[1], &t[0].parts[1], &t[3].parts[1]);
        emitAdd(st, &t[0].parts[0], &t[2].parts[0], &t[0].parts[0]);
        emitAdd(st, &t[0].parts[1], &t[0].parts[1], &t[3].parts[1]);
    } else {
        emitAssign(st, &t[0].parts[1], &t[1].parts[0]);                 // t0 = i * conj(t1)
        emitAdd(st, &t[1].parts[0], &t[2].parts[0], &t[0].parts[0]);
        emitSub(st, &t[1].parts[1], &t[0].parts[1], &t[3].parts[1]);
        emitSub(st, &t[0].parts[0], &t[2].parts[0], &t[0].parts[0]);
        emitAdd(st, &t[0].parts[1], &t[0].parts[1], &t[3].parts[1]);
    }
    emitGlobalStore(st, &st->outputs, &st->inoutID, &t[0]);
    emitGlobalStore(st, &st->outputs, &st->tempInt, &t[1]);
}

void body(KernelGenState* st) {
    EvenShape s = evenShape(st);
    if (s.N < 2 || s.N % 2 != 0 || st->tempCount < 4) {
        setStatus(st, kGenUnsupported);
        return;
    }
    threadIndex(st, s);
    sequenceOffset(st, s, kMemoryRead);
    ifLessImmediate(st, &st->shiftX, threadCount(st, s));
    loadPair(st, s);
    // Reading one buffer and writing another, the sides may be laid out apart.
    if (outputLayoutDiffers(st)) {
        sequenceOffset(st, s, kMemoryWrite);
        pairIndices(st, s);
    }
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->inoutID_x, &zero);
    edgeElements(st, s);
    emitElse(st);
    innerPair(st, s);
    emitEnd(st);
    emitEnd(st);
}

}  // namespace

ResultCode generateEvenRealToComplexKernel(KernelGenState* st) {
    if (st == nullptr) return kGenUnsupported;
    if (st->status != 0) return (ResultCode)st->status;
    emitExtensionPragmas(st);
    emitDoubleDoubleTypeWhenUsed(st);
    emitConversionFunctions(st);
    emitPushConstantStruct(st);
    emitRealKernelSignature(st);
    declareRealKernelLocals(st);
    body(st);
    emitEnd(st);
    ResultCode result = (ResultCode)st->status;
    releaseCoreValues(st);
    return result;
}

}  // namespace spekt::internal
