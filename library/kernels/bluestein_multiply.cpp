#include "kernels/bluestein_multiply.h"

#include "core/kernel_type_codes.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/stage_layout.h"

namespace spekt::internal {


namespace {

struct RegisterWalk {
    bool strided;
    CodeValue* L;
    int64_t n;      // threads along the transform
    int64_t count;  // registers: ceil(transformLength / n)
};

// Status 6 (and no registers to walk) when the registers cannot hold the
// thread's share of the sequence.
RegisterWalk registerWalk(KernelGenState* st) {
    RegisterWalk w{};
    w.strided = st->kernelVariant != 0;
    w.L = w.strided ? &st->localId[1] : &st->localId[0];
    w.n = w.strided ? groupY(st) : groupX(st);
    w.count = ceilDiv(lengthOf(st), w.n);
    if (st->temp == nullptr || w.count > st->tempCount) {
        setStatus(st, kGenUnsupported);
        w.count = 0;
    }
    return w;
}

bool oneKernel(const KernelGenState* st) { return lengthOf(st) == st->axisLength.intValue; }

// Opens the bound of register k when the last round is partial.
bool openRegister(KernelGenState* st, const RegisterWalk& w, int64_t k) {
    if ((k + 1) * w.n <= lengthOf(st)) return false;
    ifLessImmediate(st, w.L, lengthOf(st) - k * w.n);
    return true;
}

// inoutID = the position register k holds.
void registerPosition(KernelGenState* st, const RegisterWalk& w, int64_t k) {
    addImmediate(st, &st->inoutID, w.L, k * w.n);
}

// A later kernel of a split axis (the transform along y, sub-transforms
// uploadStride S apart): position of register k along the whole axis.
// Axis 0: shiftX mod S + (y + k*n)*S + (shiftX / S)*S*N; other axes take
// the group's sub-transform from shiftX past the interleaved sequences.
void laterKernelPosition(KernelGenState* st, const RegisterWalk& w, int64_t k, int type) {
    int64_t S = st->uploadStride.intValue, N = lengthOf(st);
    if (typePosition(type) != kPositionOtherAxis) {
        modImmediate(st, &st->inoutID, &st->shiftX, S);
        addImmediate(st, &st->tempInt, w.L, k * w.n);
        mulImmediate(st, &st->tempInt, &st->tempInt, S);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
        divImmediate(st, &st->tempInt, &st->shiftX, S);
    } else {
        int64_t interleaved = st->interleavedCount;
        addImmediate(st, &st->inoutID, w.L, k * w.n);
        mulImmediate(st, &st->inoutID, &st->inoutID, S);
        divImmediate(st, &st->tempInt, &st->shiftX, interleaved);
        modImmediate(st, &st->tempInt, &st->tempInt, S);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
        divImmediate(st, &st->tempInt, &st->shiftX, interleaved * S);
    }
    mulImmediate(st, &st->tempInt, &st->tempInt, S * N);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
}

// The first kernel of a split axis 0 (sequences along x, gy of them per
// group, lastUploadStride apart): position of register k of the sequence.
void firstKernelPosition(KernelGenState* st, const RegisterWalk& w, int64_t k) {
    int64_t N = lengthOf(st), last = st->lastUploadStride;
    int64_t q = N > 0 && last / N > 0 ? last / N : 1;
    modImmediate(st, &st->inoutID, &st->shiftX, q);
    mulImmediate(st, &st->inoutID, &st->inoutID, N);
    divImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt, &st->tempInt, groupY(st) * last);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
    addImmediate(st, &st->tempInt, w.L, k * w.n);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
    mulImmediate(st, &st->tempInt, &st->localId[1], last);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
}

// inoutID = the chirp (or spectrum) index of register k: its position along
// the axis.
void axisPosition(KernelGenState* st, const RegisterWalk& w, int64_t k, int type) {
    if (oneKernel(st)) registerPosition(st, w, k);
    else if (w.strided) laterKernelPosition(st, w, k, type);
    else firstKernelPosition(st, w, k);
}

// sdataID = where register k's position lives in shared memory.
void registerSharedIndex(KernelGenState* st, const RegisterWalk& w, int64_t k) {
    if (w.strided) {
        addImmediate(st, &st->sdataID, &st->localId[1], k * w.n);
        emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
        return;
    }
    emitMul(st, &st->sdataID, &st->localId[1], &st->sharedStride, nullptr);
    addImmediate(st, &st->tempInt, &st->localId[0], k * w.n);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
}

// The data positions of one side: N (the length before padding), for the
// pre-multiplication 2N - 2 or 2N + 2 of the type I cosine and sine
// transforms, whose extension is what the stages transform.
int64_t dataLimit(const KernelGenState* st, int mode) {
    int64_t a = st->axisId;
    if (mode == 0) {
        int64_t n = st->zeroPadReadLimit[a];
        if (st->dctType == 1) return 2 * n - 2;
        if (st->dstType == 1) return 2 * n + 2;
        return n;
    }
    return st->zeroPadWriteLimit[a] + (st->dstType == 1 ? 1 : 0);
}

bool limited(const KernelGenState* st, int mode) {
    return mode == 0 ? st->zeroPadLimitInput != 0 : st->zeroPadLimitOutput != 0;
}

// Every register of component featureIndex to (store) or from its place in
// shared memory.
void moveRegisters(KernelGenState* st, bool store) {
    RegisterWalk w = registerWalk(st);
    int64_t first = st->convolutionHere ? st->featureIndex * st->registersPerThread : 0;
    if (first + w.count > st->tempCount) {
        setStatus(st, kGenUnsupported);
        return;
    }
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        registerSharedIndex(st, w, k);
        if (store) emitSharedStore(st, &st->sdataID, &st->temp[first + k]);
        else emitSharedLoad(st, &st->temp[first + k], &st->sdataID);
        if (bound) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

}  // namespace

void emitBluesteinMultiplication(KernelGenState* st, int type, int mode) {
    if (st->status != 0) return;
    RegisterWalk w = registerWalk(st);
    bool shared = mode == 0 ? !st->directInput : !st->directOutput;
    if (shared) emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        axisPosition(st, w, k, type);
        bool pad = limited(st, mode);
        if (pad) ifLessImmediate(st, &st->inoutID, dataLimit(st, mode));
        emitGlobalLoad(st, &st->w, &st->BluesteinMultiplication, &st->inoutID);
        if (shared) {
            registerSharedIndex(st, w, k);
            emitSharedLoad(st, &st->temp[k], &st->sdataID);
        }
        if (!st->bluesteinInverse) emitConjugate(st, &st->w, &st->w);
        emitMul(st, &st->temp[k], &st->temp[k], &st->w, &st->loc_0);
        if (shared) emitSharedStore(st, &st->sdataID, &st->temp[k]);
        if (pad) emitEnd(st);
        if (bound) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

void emitConvolutionRegisterLoad(KernelGenState* st, int type) {
    (void)type;
    if (st->status != 0 || (st->directOutput && !convolvesRepeatedly(st))) return;
    moveRegisters(st, false);
}

void emitBluesteinConvolution(KernelGenState* st, int type) {
    if (st->status != 0) return;
    RegisterWalk w = registerWalk(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        axisPosition(st, w, k, type);
        emitIfLess(st, &st->inoutID, &st->axisLength);
        emitGlobalLoad(st, &st->w, &st->BluesteinConvolutionKernel, &st->inoutID);
        // One kernel: the inverse table is the inverse transform of w;
        // several: the forward transform of conj(w), as it stands.
        if (st->bluesteinInverse && oneKernel(st)) emitConjugate(st, &st->w, &st->w);
        emitMul(st, &st->temp[k], &st->temp[k], &st->w, &st->loc_0);
        emitEnd(st);
        if (bound) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

void emitConvolutionRegisterStore(KernelGenState* st) {
    if (st->status != 0 || (st->directInput && !convolvesRepeatedly(st))) return;
    moveRegisters(st, true);
}

}  // namespace spekt::internal
