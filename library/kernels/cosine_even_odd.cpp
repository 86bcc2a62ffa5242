// The even-odd reordering of types II and III: v[k / 2] = x[k] for even k
// and v[L - 1 - (k - 1) / 2] = x[k] for odd k, so that the transform of x's
// even extension becomes one complex transform of length L. Before the
// stages (index 0) the registers are scattered to v in sdata; after the
// inverse stages (index 1) v is gathered back into the registers. Sine
// kinds negate the odd elements, which turns the cosine identity into the
// sine one.
#include "kernels/cosine_passes.h"
#include "kernels/cosine_steps.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// A sine type II input, or a sine type III output.
bool negatesBefore(const KernelGenState* st) {
    return (st->dstType == 2 && !st->inverse) || (st->dstType == 3 && st->inverse);
}
bool negatesAfter(const KernelGenState* st) {
    return (st->dstType == 2 && st->inverse) || (st->dstType == 3 && !st->inverse);
}

// sdataID = k mod 2; on axis 0 tempInt keeps k.
void parityOf(KernelGenState* st, const CosinePasses& w) {
    if (w.strided) {
        modImmediate(st, &st->sdataID, &st->combinedID, 2);
        return;
    }
    modImmediate(st, &st->tempInt, &st->combinedID, w.length);
    modImmediate(st, &st->sdataID, &st->tempInt, 2);
}

void negateOdd(KernelGenState* st, CodeValue* reg) {
    CodeValue one = immediate(1);
    emitIfEqual(st, &st->sdataID, &one);
    BlockGuard odd(st);
    emitNegate(st, reg, reg);
}

// sdataID = the position m of element k in v, on its row: with parity q,
// m = q (L - 1) + k / 2 - 2 q (k / 2).
void targetPosition(KernelGenState* st, const CosinePasses& w) {
    mulImmediate(st, &st->blockInvocationID, &st->sdataID, 2);
    divImmediate(st, &st->tempInt, w.strided ? &st->combinedID : &st->tempInt, 2);
    emitMul(st, &st->blockInvocationID, &st->blockInvocationID, &st->tempInt, nullptr);
    mulImmediate(st, &st->sdataID, &st->sdataID, w.length - 1);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
    emitSub(st, &st->sdataID, &st->sdataID, &st->blockInvocationID);
    cosineRowAddress(st, w, &st->sdataID, &st->sdataID, &st->tempInt);
}

}  // namespace

void emitCosineEvenOddReorder(KernelGenState* st, int index) {
    if (st->status != 0) return;
    int64_t L = cosineStepLength(st, index);
    CosinePasses w = cosinePasses(st, L, st->axisId != 0);
    if (!elementsFitRegisters(st, 1, w.count)) return;
    // Beyond a read limit the sequence is zero.
    if (index == 0 && st->zeroPadLimitInput) emitSharedClear(st);
    emitBarrier(st);
    {
        BlockGuard enabled(st, openEnabledThreads(st));
        for (int64_t p = 0; p < w.count; p++) {
            BlockGuard pass(st, openCosinePass(st, w, p));
            CodeValue* reg = &st->temp[p];
            parityOf(st, w);
            if (negatesBefore(st)) negateOdd(st, reg);
            targetPosition(st, w);
            if (index == 0) emitSharedStore(st, &st->sdataID, reg);
            else emitSharedLoad(st, reg, &st->sdataID);
            if (negatesAfter(st)) {
                parityOf(st, w);
                negateOdd(st, reg);
            }
        }
    }
    if (index == 0) st->directInput = 0;
    else st->directOutput = 1;
}

}  // namespace spekt::internal
