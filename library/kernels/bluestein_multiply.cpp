#include "kernels/bluestein_multiply.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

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

// The axis is split over several kernels: the chirp index of a register
// then depends on the kernel's place in the axis, which this build does
// not generate yet.
bool oneKernel(KernelGenState* st) {
    if (lengthOf(st) == st->axisLength.intValue) return true;
    setStatus(st, kGenUnsupported);
    return false;
}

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

// Every register to (store) or from its place in shared memory.
void moveRegisters(KernelGenState* st, bool store) {
    RegisterWalk w = registerWalk(st);
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        registerSharedIndex(st, w, k);
        if (store) emitSharedStore(st, &st->sdataID, &st->temp[k]);
        else emitSharedLoad(st, &st->temp[k], &st->sdataID);
        if (bound) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

}  // namespace

void emitBluesteinMultiplication(KernelGenState* st, int type, int mode) {
    (void)type;
    if (st->status != 0 || !oneKernel(st)) return;
    RegisterWalk w = registerWalk(st);
    bool shared = mode == 0 ? !st->directInput : !st->directOutput;
    if (shared) emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        registerPosition(st, w, k);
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
    if (st->status != 0 || st->directOutput) return;
    moveRegisters(st, false);
}

void emitBluesteinConvolution(KernelGenState* st, int type) {
    (void)type;
    if (st->status != 0 || !oneKernel(st)) return;
    RegisterWalk w = registerWalk(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t k = 0; k < w.count; k++) {
        bool bound = openRegister(st, w, k);
        registerPosition(st, w, k);
        emitIfLess(st, &st->inoutID, &st->axisLength);
        emitGlobalLoad(st, &st->w, &st->BluesteinConvolutionKernel, &st->inoutID);
        if (st->bluesteinInverse) emitConjugate(st, &st->w, &st->w);
        emitMul(st, &st->temp[k], &st->temp[k], &st->w, &st->loc_0);
        emitEnd(st);
        if (bound) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

void emitConvolutionRegisterStore(KernelGenState* st) {
    if (st->status != 0 || st->directInput) return;
    moveRegisters(st, true);
}

}  // namespace spekt::internal
