// Read and write of the contiguous kernels (type ending in 0): the elements
// of one transform are neighbours in memory, a work group takes one or
// several whole sequences, and the threads walk the group's tile linearly so
// that consecutive threads touch consecutive addresses.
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

// Sequences one work group holds side by side.
int64_t sequencesPerGroup(const KernelGenState* st) {
    return st->stridedAxis ? groupX(st) : groupY(st);
}

bool multiKernel(const KernelGenState* st) { return lengthOf(st) != st->axisLength.intValue; }

// sequences: the complex sequences the group holds side by side; each
// carries `pairs` real sequences.
void readShifts(KernelGenState* st, int64_t sequences, int64_t pairs) {
    emitAssign(st, &st->shiftX, &st->groupId[0]);
    if (st->useWorkGroupShift[0]) emitAdd(st, &st->shiftX, &st->shiftX, &st->workGroupShift[0]);
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    if (st->axisSizes[1].intValue >= 2) {
        emitAssign(st, &st->shiftY, &st->groupId[1]);
        if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
        if (multiKernel(st)) {
            emitOtherDimensionCheck(st, &st->shiftY, 1);
            emitMul(st, &st->shiftZ, &st->shiftY, &st->inputStride[1], nullptr);
        } else {
            mulImmediate(st, &st->shiftY, &st->shiftY, sequences * pairs);
            // A group of several sequences can straddle the edge of dimension
            // 1's zero region; those groups are sorted out element by element.
            if (sequences == 1) emitOtherDimensionCheck(st, &st->shiftY, 1);
        }
    }
    emitHigherDimensionOffsets(st, kMemoryRead, true);
}

// A multi-kernel axis: where the group's block lies inside the axis
// (tempInt2) and how many of its tile elements exist (blockInvocationID; the
// last groups may cover fewer sequences).
void placeBlockInAxis(KernelGenState* st, int64_t L, int64_t sequences) {
    int64_t N = lengthOf(st);
    int64_t last = st->lastUploadStride;
    int64_t q = N > 0 ? last / N : 1;
    if (q < 1) q = 1;
    modImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt2, &st->tempInt, N);
    divImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt, &st->tempInt, sequences * last);
    emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
    // The shifted group index, so that a launch split by work-group shifts
    // finds the same last group.
    divImmediate(st, &st->tempInt, &st->shiftX, q);
    int64_t f = st->axisLength.intValue / (N * sequences);
    CodeValue lastGroup = immediate(f / q);
    emitIfEqual(st, &st->tempInt, &lastGroup);
    CodeValue partial = immediate((st->axisLength.intValue - N * (f - f % q) * sequences) / q);
    emitAssign(st, &st->blockInvocationID, &partial);
    emitElse(st);
    CodeValue full = immediate(L * sequences);
    emitAssign(st, &st->blockInvocationID, &full);
    emitEnd(st);
}

// With affineStrided (the strided layout, the group's items dividing the
// transform length) tile element combinedID = local id Y * width + local id
// X + j * items lies at `position` of sequence `sequence` without dividing
// the item: local id X only ever adds.
void affineTilePlace(KernelGenState* st, int64_t j, int64_t length, CodeValue* position, CodeValue* sequence) {
    int64_t gx = groupX(st), first = j * gx * groupY(st);
    mulImmediate(st, position, &st->localId[1], gx);
    emitAdd(st, position, position, &st->localId[0]);
    addImmediate(st, position, position, first % length);
    CodeValue whole = immediate(first / length);
    emitAssign(st, sequence, &whole);
}

// The reordered walk over the group's sequences side by side: element
// combinedID is sequence local id X at position local id Y + j * height.
void affineReorderedPlace(KernelGenState* st, int64_t j, CodeValue* sequence, CodeValue* position) {
    emitAssign(st, sequence, &st->localId[0]);
    addImmediate(st, position, &st->localId[1], j * groupY(st));
}

// A reordering multi-kernel write: the group's first sequence, bounded by
// the sequences the axis holds.
void openReorderedSequence(KernelGenState* st, int64_t sequences) {
    int64_t q = lengthOf(st) > 0 ? st->lastUploadStride / lengthOf(st) : 1;
    if (q < 1) q = 1;
    if (st->affineStrided > 0) {
        emitAssign(st, &st->tempInt2, &st->localId[0]);
    } else {
        mulImmediate(st, &st->tempInt2, &st->localId[1], groupX(st));
        emitAdd(st, &st->tempInt2, &st->tempInt2, &st->localId[0]);
        modImmediate(st, &st->tempInt2, &st->tempInt2, sequences);
    }
    divImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt, &st->tempInt, sequences);
    emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
    ifLessImmediate(st, &st->tempInt2, st->axisLength.intValue / st->lastUploadStride);
}

// Opens "if (inoutID_y is outside dimension 1's zero region) {".
bool openOutsideDimensionOneRegion(KernelGenState* st) {
    if (!dimensionHasZeroRegion(st, 1)) return false;
    CodeValue zero = immediate(0);
    CodeValue one = immediate(1);
    emitAssign(st, &st->tempInt, &one);
    ifGreaterEqualImmediate(st, &st->inoutID_y, st->zeroPadStart[1]);
    ifLessImmediate(st, &st->inoutID_y, st->zeroPadEnd[1]);
    emitAssign(st, &st->tempInt, &zero);
    emitEnd(st);
    emitEnd(st);
    emitIfGreater(st, &st->tempInt, &zero);
    return true;
}

// sdataID of tile element combinedID: position along the transform and
// sequence within the group, in the current shared layout.
// L is the tile row: the sequence's elements (both sequences' with a paired
// half spectrum).
// With `halved` two consecutive elements share one shared element.
void sharedIndexOfTileElement(KernelGenState* st, int64_t L, bool reordered, bool halved, int64_t j) {
    if (st->affineStrided > 0) {
        // Position times the stride plus the sequence (the strided layout).
        if (reordered) affineReorderedPlace(st, j, &st->sdataID, &st->tempInt);
        else affineTilePlace(st, j, L, &st->tempInt, &st->sdataID);
        emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
        return;
    }
    if (reordered) {
        // Consecutive elements are consecutive sequences at one position.
        int64_t across = st->stridedAxis ? groupX(st) : groupY(st);
        modImmediate(st, &st->sdataID, &st->combinedID, across);
        divImmediate(st, &st->tempInt, &st->combinedID, across);
        if (st->stridedAxis) {
            emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
        } else {
            emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
        }
        emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
        return;
    }
    modImmediate(st, &st->sdataID, &st->combinedID, L);
    if (halved) divImmediate(st, &st->sdataID, &st->sdataID, 2);
    divImmediate(st, &st->tempInt, &st->combinedID, L);
    if (st->stridedAxis) {
        emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
        return;
    }
    emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
}

struct TileWalk {
    int direction;
    bool direct;
    bool special;
    bool packed;     // sequences back to back: the index advances by a constant
    bool multi;      // the axis is split over several kernels
    bool reordered;  // multi-kernel write in reordered layout
    bool sineShift;  // sine type I: real j at position j + 1
    bool hooked;     // multi-kernel cosine reals: index and value hooks around the access
    int type;
    RealSide real;   // real-to-complex view of this side
    int64_t L;
    int64_t sequences;
};

// Position of tile element combinedID along the axis of a multi-kernel axis.
void multiKernelPosition(KernelGenState* st, const TileWalk& walk, int64_t j) {
    int64_t N = lengthOf(st);
    int64_t last = st->lastUploadStride;
    bool affine = st->affineStrided > 0;
    if (!walk.reordered) {
        if (affine) {
            affineTilePlace(st, j, N, &st->inoutID_x, &st->tempInt);
        } else {
            modImmediate(st, &st->inoutID_x, &st->combinedID, N);
            divImmediate(st, &st->tempInt, &st->combinedID, N);
        }
        mulImmediate(st, &st->tempInt, &st->tempInt, last);
        emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt);
        emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt2);
        return;
    }
    int64_t q = N > 0 ? last / N : 1;
    if (q < 1) q = 1;
    int64_t s = walk.sequences;
    if (affine) affineReorderedPlace(st, j, &st->inoutID_x, &st->tempInt2);
    else modImmediate(st, &st->inoutID_x, &st->combinedID, s);
    divImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt, &st->tempInt, s);
    emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt);
    if (!affine) divImmediate(st, &st->tempInt2, &st->combinedID, s);
    mulImmediate(st, &st->tempInt2, &st->tempInt2, st->axisLength.intValue / N);
    modImmediate(st, &st->tempInt, &st->shiftX, q);
    mulImmediate(st, &st->tempInt, &st->tempInt, st->axisLength.intValue / last);
    emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
    emitAdd(st, &st->inoutID_x, &st->inoutID_x, &st->tempInt2);
}

void accessElement(KernelGenState* st, const TileWalk& walk, CodeValue* reg) {
    bool zeroPad = walk.special && emitZeroPadOpen(st, walk.direction, &st->inoutID_x);
    if (walk.hooked) {
        emitCosineRealAccess(st, &st->inoutID_x, reg, walk.direct, walk.direction, walk.type);
    } else if (walk.real.typeFourAccess) {
        CodeValue unit = immediate(1);
        if (walk.direction == kMemoryRead) emitCosineFourRead(st, &st->inoutID_x, &unit, reg, walk.direct);
        else emitCosineFourWrite(st, &st->inoutID_x, &unit, reg, walk.direct);
    } else if (walk.real.pairsAlong) {
        if (walk.direction == kMemoryRead) emitRealPairRead(st, &st->inoutID_x);
        else emitRealPairWrite(st, &st->inoutID_x);
    } else if (walk.real.realMemory) {
        if (walk.direction == kMemoryRead) emitRealElementRead(st, walk.real, reg, walk.direct);
        else emitRealElementWrite(st, walk.real, reg, walk.direct);
    } else if (walk.direction == kMemoryRead) {
        if (walk.direct) emitGlobalLoad(st, reg, &st->inputs, &st->inoutID);
        else emitGlobalToShared(st, &st->sdataID, &st->inputs, &st->inoutID);
    } else {
        if (walk.direct) emitGlobalStore(st, &st->outputs, &st->inoutID, reg);
        else emitSharedToGlobal(st, &st->outputs, &st->inoutID, &st->sdataID);
    }
    emitZeroPadClose(st, zeroPad);
}

// Tile elements beyond the last sequence: excluded, except in the read of a
// paired half spectrum with an odd sequence count, where the missing partner
// reads the last sequence again so that no row holds undefined values.
// Returns the blocks opened.
int boundSequence(KernelGenState* st, const TileWalk& walk) {
    int64_t count = st->axisSizes[1].intValue;
    int64_t complexSequences = ceilDiv(count, realPairFactor(walk.real));
    if (complexSequences % (walk.sequences * rowFactor(walk.real)) == 0) return 0;
    if (walk.direction == kMemoryRead && rowFactor(walk.real) > 1 && count % 2 != 0) {
        ifGreaterEqualImmediate(st, &st->inoutID_y, count);
        CodeValue last = immediate(count - 1);
        emitAssign(st, &st->inoutID_y, &last);
        emitEnd(st);
        return 0;
    }
    emitIfLess(st, &st->inoutID_y, &st->axisSizes[1]);
    return 1;
}

void walkElement(KernelGenState* st, const TileWalk& walk, int64_t j, CodeValue* reg) {
    int64_t gx = groupX(st), gy = groupY(st);
    const CodeValue* S = stridesOf(st, walk.direction);
    if (gy == 1) {
        addImmediate(st, &st->combinedID, &st->localId[0], j * gx);
    } else {
        mulImmediate(st, &st->combinedID, &st->localId[1], gx);
        emitAdd(st, &st->combinedID, &st->combinedID, &st->localId[0]);
        addImmediate(st, &st->combinedID, &st->combinedID, j * gx * gy);
    }
    int blocks = 0;
    int64_t tile = walk.L * walk.sequences * rowFactor(walk.real);
    if (walk.multi) {
        multiKernelPosition(st, walk, j);
        if (walk.real.halfWrite) {
            ifLessImmediate(st, &st->inoutID_x, st->axisLength.intValue / 2 + 1);
            blocks++;
        }
        if (!walk.reordered) {
            emitIfLess(st, &st->combinedID, &st->blockInvocationID);
            blocks++;
        } else if ((j + 1) * gx * gy > tile) {
            ifLessImmediate(st, &st->combinedID, tile);
            blocks++;
        }
        emitCosineIndexRemap(st, &st->inoutID_x, walk.direction, walk.type);
        emitAdd(st, &st->inoutID, &st->inoutID_x, &st->shiftZ);
    } else {
        modImmediate(st, &st->inoutID_x, &st->combinedID, walk.L);
        divImmediate(st, &st->inoutID_y, &st->combinedID, walk.L);
        if (realPairFactor(walk.real) > 1) mulImmediate(st, &st->inoutID_y, &st->inoutID_y, 2);
        emitAdd(st, &st->inoutID_y, &st->inoutID_y, &st->shiftY);
        if (openOutsideDimensionOneRegion(st)) blocks++;
        blocks += boundSequence(st, walk);
        if ((j + 1) * gx * gy > tile) {
            ifLessImmediate(st, &st->combinedID, tile);
            blocks++;
        }
        if (walk.packed) {
            if (j > 0) addImmediate(st, &st->inoutID, &st->inoutID, gx * gy);
        } else {
            emitCosineIndexRemap(st, &st->inoutID_x, walk.direction, walk.type);
            emitAssign(st, &st->inoutID, &st->inoutID_x);
            emitMul(st, &st->tempInt, &st->inoutID_y, &S[1], nullptr);
            emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt);
            emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
        }
    }
    if (!walk.direct)
        sharedIndexOfTileElement(st, walk.L * rowFactor(walk.real), walk.reordered, walk.real.pairsAlong, j);
    if (!walk.direct && walk.sineShift) emitSineOneShift(st);
    accessElement(st, walk, reg);
    if (!walk.packed) emitCosineIndexRestore(st, &st->inoutID_x, walk.direction, walk.type);
    for (int b = 0; b < blocks; b++) emitEnd(st);
}

}  // namespace

void emitContiguousReadWrite(KernelGenState* st, int direction, int type) {
    if (st->status != 0) return;
    bool reading = direction == kMemoryRead;
    TileWalk walk{};
    walk.direction = direction;
    walk.direct = reading ? st->directInput != 0 : st->directOutput != 0;
    walk.special = sideIsSpecial(st, direction, type);
    walk.L = cosineSideLength(st, direction, type, sideLength(st, direction));
    walk.sineShift = sineOneShifted(st, type);
    walk.hooked = cosineHooksApply(st, direction, type);
    walk.type = type;
    walk.sequences = sequencesPerGroup(st);
    walk.multi = multiKernel(st);
    walk.reordered = walk.multi && !reading && st->reorderActive;
    walk.real = realSideOf(st, direction, type);
    walk.L = realSideLength(walk.real, walk.L);

    // A half spectrum written in place lands where other work-items read the
    // real rows: with the global fence the group's reads come first.
    if (!reading && !walk.direct && walk.real.halfSpectrum) emitGlobalBarrier(st);
    else if (!reading && !walk.direct) emitBarrier(st);
    if (reading && !walk.direct && (sideHasZeroRegion(st, direction) || readSkipsSineZeros(st, type))) {
        emitSharedClear(st);
        emitBarrier(st);
    }
    if (reading) {
        readShifts(st, walk.sequences, st->r2cPackingHere ? 2 : 1);
    } else if (outputLayoutDiffers(st)) {
        CodeValue zero = immediate(0);
        emitAssign(st, &st->shiftZ, &zero);
        if (walk.multi && st->axisSizes[1].intValue >= 2)
            emitMul(st, &st->shiftZ, &st->shiftY, &st->outputStride[1], nullptr);
        emitHigherDimensionOffsets(st, kMemoryWrite, false);
    }
    bool reorderBound = false;
    if (walk.multi && !walk.reordered) placeBlockInAxis(st, walk.L, walk.sequences);
    if (walk.reordered) {
        openReorderedSequence(st, walk.sequences);
        reorderBound = true;
    }

    int64_t along = st->stridedAxis ? groupY(st) : groupX(st);
    int64_t K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t E = ceilDiv(ceilDiv(walk.L * rowFactor(walk.real), along), K);
    // Through shared memory the walk needs no registers (a paired half
    // spectrum has more elements per thread than the stages hold).
    if (walk.direct && !elementsFitRegisters(st, K, E)) return;

    bool enabled = openEnabledThreads(st);
    const CodeValue* S = stridesOf(st, direction);
    walk.packed = !walk.multi && walk.L == S[1].intValue && !walk.special && !dimensionHasZeroRegion(st, 1) &&
                  !walk.real.paired;
    if (walk.packed) {
        emitMul(st, &st->inoutID, &S[1], &st->shiftY, nullptr);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->localId[0]);
        if (groupY(st) > 1) {
            mulImmediate(st, &st->combinedID, &st->localId[1], groupX(st));
            emitAdd(st, &st->inoutID, &st->inoutID, &st->combinedID);
        }
    }
    for (int64_t m = 0; m < K; m++)
        for (int64_t k = 0; k < E; k++)
            walkElement(st, walk, m * E + k, walk.direct ? &st->temp[m * st->registersPerThread + k] : nullptr);
    if (enabled) emitEnd(st);
    if (reorderBound) emitEnd(st);
}

}  // namespace spekt::internal
