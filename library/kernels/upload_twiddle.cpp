// The twiddle step between the kernels of an axis split over several
// kernels (four-step decomposition): every element of a later kernel is
// multiplied by exp(+-2 pi i p j / (transformLength * uploadStride)), p its
// position in the earlier kernels' span and j its position in this kernel's
// transform; conjugated in a forward pass.
#include "kernels/upload_twiddle.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// The registers per group of the stage next to the step.
int64_t registersNextToStep(const KernelGenState* st, int side) {
    if (st->stageCount == 0) return st->minRegisters > 0 ? st->minRegisters : 1;
    int64_t i = side == 0 ? 0 : st->stageCount - 1;
    if (st->stageRader[i]) return st->minRegisters;
    int64_t u = st->registersPerRadix[st->stageRadix[i]];
    return u > 0 ? u : st->stageRadix[i];
}

// mult = the twiddle of element j = local id Y + i * groupSize[1].
void twiddleOfElement(KernelGenState* st, int side, int64_t i) {
    int64_t gy = groupY(st);
    addImmediate(st, &st->tempInt, &st->localId[1], i * gy);
    if (st->useTwiddleLUT && st->useLUT4Step) {
        mulImmediate(st, &st->tempInt, &st->tempInt, st->uploadStride.intValue);
        emitAdd(st, &st->tempInt, &st->tempInt, &st->inoutID);
        addImmediate(st, &st->tempInt, &st->tempInt, st->lut4StepOffset);
        emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
        // The table holds the factors of the positive angle.
        if (!st->inverseStages) emitNegate(st, &st->mult.parts[1], &st->mult.parts[1]);
        return;
    }
    emitMul(st, &st->tempInt, &st->inoutID, &st->tempInt, nullptr);
    long double pi = kernelPi(st);
    double step = (double)(2.0L * pi / (long double)(lengthOf(st) * st->uploadStride.intValue));
    CodeValue c = realImmediate(st, step);
    emitMul(st, &st->angle, &st->tempInt, &c, nullptr);
    emitSinCos(st, &st->mult, &st->angle);
    if (!st->inverseStages && side == 1) emitNegate(st, &st->mult.parts[1], &st->mult.parts[1]);
}

}  // namespace

void emitUploadTwiddle(KernelGenState* st, int variant, int side) {
    if (st->status != 0 || (variant != 1 && variant != 2) || st->uploadStride.intValue < 2) return;
    int placedSide = (!st->reorderActive && st->inverseStages) ? 0 : 1;
    if (side != placedSide) return;
    bool inShared = side == 0 ? !st->directInput : !st->directOutput;
    if (inShared) emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    int64_t stride = st->uploadStride.intValue;
    if (variant == 1) {
        divImmediate(st, &st->inoutID, &st->shiftX, st->interleavedCount);
        modImmediate(st, &st->inoutID, &st->inoutID, stride);
    } else {
        modImmediate(st, &st->inoutID, &st->shiftX, stride);
        if (st->affineStrided > 0) emitAdd(st, &st->inoutID, &st->inoutID, &st->localId[0]);
    }
    int64_t gy = groupY(st);
    int64_t elements = ceilDiv(lengthOf(st), gy);
    int64_t rest = lengthOf(st) % gy;
    int64_t u = registersNextToStep(st, side);
    for (int64_t i = 0; i < elements; i++) {
        bool partial = rest != 0 && i == elements - 1;
        if (partial) ifLessImmediate(st, &st->localId[1], rest);
        twiddleOfElement(st, side, i);
        if (inShared) {
            addImmediate(st, &st->sdataID, &st->localId[1], i * gy);
            emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
            emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
            emitSharedLoad(st, &st->w, &st->sdataID);
            emitMul(st, &st->w, &st->w, &st->mult, &st->loc_0);
            emitSharedStore(st, &st->sdataID, &st->w);
        } else {
            CodeValue* reg = &st->temp[st->registersPerThread * (i / u) + i % u];
            emitMul(st, reg, reg, &st->mult, &st->loc_0);
        }
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

}  // namespace spekt::internal
