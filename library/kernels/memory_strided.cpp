// Read and write of the strided kernels (type ending in 1 or 2): the
// transform runs along work-group y across memory with a stride, while the
// x threads take neighbouring transforms, so each row of the group reads
// consecutive addresses.
#include "kernels/generator_helpers.h"
#include "kernels/cosine_memory_hooks.h"
#include "kernels/memory_access.h"
#include "kernels/memory_cosine.h"
#include "kernels/memory_cosine_four.h"
#include "kernels/memory_layout.h"
#include "kernels/memory_real.h"

namespace spekt::internal {


namespace {

const CodeValue* stridesOf(const KernelGenState* st, int direction) {
    return direction == kMemoryRead ? st->inputStride : st->outputStride;
}

bool onFirstAxis(const KernelGenState* st) { return st->axisId == 0; }

// The position along the axis that the element index follows.
CodeValue* positionOf(KernelGenState* st) { return onFirstAxis(st) ? &st->inoutID_x : &st->inoutID_y; }

// With affineStrided shiftX is the group's first sequence: the group width
// divides the upload stride, so the item (local id X) adds to the position
// within the stride and never enters a division.
void groupSequence(KernelGenState* st) {
    emitAssign(st, &st->shiftX, &st->groupId[0]);
    if (st->useWorkGroupShift[0]) emitAdd(st, &st->shiftX, &st->shiftX, &st->workGroupShift[0]);
    mulImmediate(st, &st->shiftX, &st->shiftX, groupX(st));
}

void readShifts(KernelGenState* st, int direction) {
    const CodeValue* S = stridesOf(st, direction);
    if (st->affineStrided > 0) {
        groupSequence(st);
    } else if (st->useWorkGroupShift[0]) {
        emitMul(st, &st->shiftX, &st->workGroupShift[0], &st->localSizeText[0], nullptr);
        emitAdd(st, &st->shiftX, &st->globalId[0], &st->shiftX);
    } else {
        emitAssign(st, &st->shiftX, &st->globalId[0]);
    }
    if (onFirstAxis(st) && st->axisSizes[1].intValue > 1) {
        emitAssign(st, &st->shiftY, &st->groupId[1]);
        if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
        emitOtherDimensionCheck(st, &st->shiftY, 1);
        emitMul(st, &st->shiftZ, &st->shiftY, &S[1], nullptr);
    } else {
        CodeValue zero = immediate(0);
        emitAssign(st, &st->shiftZ, &zero);
    }
    emitHigherDimensionOffsets(st, direction, true);
}

// tempInt2 = the position of the group's first element along the axis
// (non-zero only for work items beyond the last sequence, which the bound
// then excludes); inoutID_x = the sequence within the contiguous dimension.
void sequenceBase(KernelGenState* st, int64_t L) {
    int64_t stride = st->uploadStride.intValue;
    if (onFirstAxis(st)) {
        divImmediate(st, &st->tempInt2, &st->shiftX, stride);
        mulImmediate(st, &st->tempInt2, &st->tempInt2, lengthOf(st) * stride);
        return;
    }
    int64_t interleaved = st->interleavedCount;
    modImmediate(st, &st->inoutID_x, &st->shiftX, interleaved);
    emitOtherDimensionCheck(st, &st->inoutID_x, 0);
    divImmediate(st, &st->tempInt2, &st->shiftX, interleaved);
    modImmediate(st, &st->tempInt2, &st->tempInt2, stride);
    divImmediate(st, &st->tempInt, &st->shiftX, interleaved * stride);
    mulImmediate(st, &st->tempInt, &st->tempInt, L * stride);
    emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
}

// inoutID = inoutID_x (+ inoutID_y * S[1] on axes above 0) + shiftZ.
void elementIndex(KernelGenState* st, const CodeValue* S) {
    emitAssign(st, &st->inoutID, &st->inoutID_x);
    if (!onFirstAxis(st)) {
        emitMul(st, &st->tempInt, &st->inoutID_y, &S[1], nullptr);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
    }
    emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
}

struct StridedWalk {
    int direction;
    bool direct;
    bool special;
    bool recomputed;  // reordering write of a split axis's first kernel
    bool sineShift;   // sine type I: real j at position j + 1
    bool hooked;      // multi-kernel cosine reals: index and value hooks around the access
    int type;
    RealSide real;    // real-to-complex view of this side
    int64_t L;
};

void readElement(KernelGenState* st, const StridedWalk& walk, CodeValue* reg) {
    if (walk.hooked) emitCosineRealAccess(st, positionOf(st), reg, walk.direct, kMemoryRead, walk.type);
    else if (walk.real.realMemory) emitRealElementRead(st, walk.real, reg, walk.direct);
    else if (walk.real.mirrored) emitMirroredRead(st, reg, walk.direct);
    else if (walk.direct) emitGlobalLoad(st, reg, &st->inputs, &st->inoutID);
    else emitGlobalToShared(st, &st->sdataID, &st->inputs, &st->inoutID);
}

// The reordering write of the first kernel of a split axis (uploadStride 1)
// puts the sequences back in natural order: tempInt2 = where the sequence
// starts, tempInt = the sequence's position bound by axisLength.
void reorderedSequenceBase(KernelGenState* st, int64_t L) {
    int64_t interleaved = st->interleavedCount;
    int64_t stride = st->uploadStride.intValue;
    int64_t r = L > 0 ? st->lastUploadStride / L : 1;
    if (r < 1) r = 1;
    divImmediate(st, &st->inoutID, &st->shiftX, interleaved);
    modImmediate(st, &st->tempInt2, &st->inoutID, r);
    mulImmediate(st, &st->tempInt2, &st->tempInt2, st->axisLength.intValue / st->lastUploadStride);
    divImmediate(st, &st->tempInt, &st->shiftX, r * interleaved);
    emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
    modImmediate(st, &st->tempInt, &st->inoutID, stride);
    divImmediate(st, &st->inoutID, &st->shiftX, interleaved * stride);
    mulImmediate(st, &st->inoutID, &st->inoutID, L * stride);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->inoutID);
}

void walkElement(KernelGenState* st, const StridedWalk& walk, int64_t j, CodeValue* reg) {
    const CodeValue* S = stridesOf(st, walk.direction);
    int64_t gy = groupY(st);
    int64_t stride = st->uploadStride.intValue;
    bool bounded = gy * (j + 1) > walk.L;
    if (bounded) ifLessImmediate(st, &st->localId[1], gy - (gy * (j + 1) - walk.L));
    CodeValue* position = positionOf(st);
    if (!walk.special) {
        if (j > 0) {
            int64_t step = onFirstAxis(st) ? stride : S[1].intValue * stride;
            if (walk.recomputed) step = (st->axisLength.intValue / walk.L) * S[1].intValue;
            addImmediate(st, &st->inoutID, &st->inoutID, step * gy);
        }
    } else {
        int64_t along = walk.recomputed ? st->axisLength.intValue / walk.L : stride;
        if (j > 0) addImmediate(st, position, position, along * gy);
        if (walk.real.mirrored) emitMirrorPosition(st);
        emitCosineIndexRemap(st, position, walk.direction, walk.type);
        elementIndex(st, S);
    }
    if (walk.real.pairsAlong) {
        // The real's index along the sequence; two reals share an element.
        addImmediate(st, &st->blockInvocationID, &st->localId[1], j * gy);
        divImmediate(st, &st->sdataID, &st->blockInvocationID, 2);
        emitMul(st, &st->sdataID, &st->sharedStride, &st->sdataID, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
    } else if (!walk.direct) {
        addImmediate(st, &st->sdataID, &st->localId[1], j * gy);
        emitMul(st, &st->sdataID, &st->sharedStride, &st->sdataID, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->localId[0]);
        if (walk.sineShift) emitSineOneShift(st);
    }
    bool zeroPad = walk.special && emitZeroPadOpen(st, walk.direction, position);
    if (walk.real.typeFourAccess) {
        CodeValue unit = immediate(1);
        const CodeValue* along = onFirstAxis(st) ? &unit : &S[1];
        if (walk.direction == kMemoryRead) emitCosineFourRead(st, position, along, reg, walk.direct);
        else emitCosineFourWrite(st, position, along, reg, walk.direct);
    } else if (walk.real.pairsAlong) {
        if (walk.direction == kMemoryRead) emitRealPairRead(st, &st->blockInvocationID);
        else emitRealPairWrite(st, &st->blockInvocationID);
    } else if (walk.direction == kMemoryRead) {
        readElement(st, walk, reg);
    } else if (walk.hooked) {
        emitCosineRealAccess(st, position, reg, walk.direct, kMemoryWrite, walk.type);
    } else if (walk.real.realMemory) {
        emitRealElementWrite(st, walk.real, reg, walk.direct);
    } else {
        if (!walk.direct) emitSharedLoad(st, reg, &st->sdataID);
        emitGlobalStore(st, &st->outputs, &st->inoutID, reg);
    }
    emitZeroPadClose(st, zeroPad);
    if (walk.special) emitCosineIndexRestore(st, position, walk.direction, walk.type);
    if (walk.real.mirrored) emitMirrorRestore(st);
    if (bounded) emitEnd(st);
}

}  // namespace

void emitStridedReadWrite(KernelGenState* st, int direction, int type) {
    if (st->status != 0) return;
    bool reading = direction == kMemoryRead;
    bool multi = lengthOf(st) != st->axisLength.intValue;
    StridedWalk walk{};
    walk.direction = direction;
    walk.direct = reading ? st->directInput != 0 : st->directOutput != 0;
    walk.special = sideIsSpecial(st, direction, type);
    walk.L = cosineSideLength(st, direction, type, sideLength(st, direction));
    walk.sineShift = sineOneShifted(st, type);
    walk.hooked = cosineHooksApply(st, direction, type);
    walk.type = type;
    walk.recomputed = !reading && st->reorderActive && st->uploadStride.intValue == 1 && multi;
    walk.real = realSideOf(st, direction, type);
    if (walk.real.pairsAlong) walk.L = realSideLength(walk.real, walk.L);

    if (!reading && !walk.direct) emitBarrier(st);
    if (reading && !walk.direct && (sideHasZeroRegion(st, direction) || readSkipsSineZeros(st, type))) {
        emitSharedClear(st);
        emitBarrier(st);
    }
    if (reading) {
        readShifts(st, direction);
        sequenceBase(st, walk.L);
    } else if (outputLayoutDiffers(st)) {
        const CodeValue* S = stridesOf(st, direction);
        if (onFirstAxis(st) && st->axisSizes[1].intValue > 1) {
            emitMul(st, &st->shiftZ, &st->shiftY, &S[1], nullptr);
        } else {
            CodeValue zero = immediate(0);
            emitAssign(st, &st->shiftZ, &zero);
        }
        emitHigherDimensionOffsets(st, direction, false);
    }
    if (walk.recomputed) reorderedSequenceBase(st, walk.L);

    int64_t bound = (onFirstAxis(st) || multi) ? st->axisLength.intValue : st->axisLengthConfig;
    ifLessImmediate(st, walk.recomputed ? &st->tempInt : &st->tempInt2, bound);
    bool enabled = openEnabledThreads(st);

    int64_t K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t E = ceilDiv(walk.L, groupY(st));
    if (K > 1) E /= K;
    // Pairs of reals go through shared memory and need no registers.
    if (!walk.real.pairsAlong && !elementsFitRegisters(st, K, E)) return;

    int64_t stride = st->uploadStride.intValue;
    if (onFirstAxis(st)) {
        modImmediate(st, &st->inoutID_x, &st->shiftX, stride);
        if (st->affineStrided > 0) emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->localId[0]);
        mulImmediate(st, &st->tempInt, &st->localId[1], stride);
        emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt);
        emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt2);
    } else {
        int64_t F = walk.recomputed ? st->axisLength.intValue / walk.L : stride;
        mulImmediate(st, &st->inoutID_y, &st->localId[1], F);
        emitAdd(st, &st->inoutID_y, &st->inoutID_y, &st->tempInt2);
    }
    if (!walk.special) elementIndex(st, stridesOf(st, direction));
    for (int64_t m = 0; m < K; m++)
        for (int64_t k = 0; k < E; k++)
            walkElement(st, walk, m * E + k,
                        walk.real.pairsAlong ? nullptr : &st->temp[m * st->registersPerThread + k]);
    if (enabled) emitEnd(st);
    emitEnd(st);
}

}  // namespace spekt::internal
