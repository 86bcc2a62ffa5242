// Index pieces shared by the contiguous and strided memory generators: zero
// regions of the transformed axis and of the other dimensions, and the offset
// of a sequence in the higher dimensions, components, batches and buffer.
#include "kernels/memory_layout.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// The zero region and prefix limit of one side of the kernel's own axis.
struct SideRegion {
    bool zeroRegion;  // elements in [start, end) are never read / written
    bool limited;     // only a prefix of `limit` elements is used
    int64_t start, end, limit;
};

SideRegion sideRegion(const KernelGenState* st, int direction) {
    int64_t a = st->axisId;
    if (direction == kMemoryRead)
        return {st->zeroPadInput != 0, st->zeroPadLimitInput != 0, st->zeroPadReadStart[a],
                st->zeroPadReadEnd[a], st->zeroPadReadLimit[a]};
    return {st->zeroPadOutput != 0, st->zeroPadLimitOutput != 0, st->zeroPadWriteStart[a],
            st->zeroPadWriteEnd[a], st->zeroPadWriteLimit[a]};
}

// tempInt = the group-shifted z index of the work item.
void globalZ(KernelGenState* st) {
    if (st->useWorkGroupShift[2]) {
        emitMul(st, &st->tempInt, &st->workGroupShift[2], &st->localSizeText[2], nullptr);
        emitAdd(st, &st->tempInt, &st->tempInt, &st->globalId[2]);
        return;
    }
    emitAssign(st, &st->tempInt, &st->globalId[2]);
}

const CodeValue* stridesOf(const KernelGenState* st, int direction) {
    return direction == kMemoryRead ? st->inputStride : st->outputStride;
}

}  // namespace

bool sideIsSpecial(const KernelGenState* st, int direction, int type) {
    SideRegion side = sideRegion(st, direction);
    if (side.zeroRegion || (side.limited && st->uploadCount > 1)) return true;
    int group = type / 10;
    static const int kSpecialGroups[] = {70, 80, 111, 121, 131, 141, 143};
    for (int g : kSpecialGroups)
        if (g == group) return true;
    return false;
}

bool sideHasZeroRegion(const KernelGenState* st, int direction) {
    SideRegion side = sideRegion(st, direction);
    return side.zeroRegion || side.limited;
}

int64_t sideLength(const KernelGenState* st, int direction) {
    SideRegion side = sideRegion(st, direction);
    if (side.limited && st->uploadCount == 1) return side.limit;
    return lengthOf(st);
}

int64_t sidePrefixLimit(const KernelGenState* st, int direction) {
    SideRegion side = sideRegion(st, direction);
    return side.limited ? side.limit : 0;
}

bool emitZeroPadOpen(KernelGenState* st, int direction, const CodeValue* index) {
    SideRegion side = sideRegion(st, direction);
    bool limitTest = side.limited && st->uploadCount > 1;
    if (st->status != 0 || (!side.zeroRegion && !limitTest)) return false;
    CodeValue one = immediate(1);
    CodeValue zero = immediate(0);
    emitAssign(st, &st->tempInt, &zero);
    if (side.zeroRegion) {
        ifLessImmediate(st, index, side.start);
        emitAssign(st, &st->tempInt, &one);
        emitElse(st);
        ifGreaterEqualImmediate(st, index, side.end);
        emitAssign(st, &st->tempInt, &one);
        emitEnd(st);
        emitEnd(st);
    }
    // Both tests hold: an element outside the zero region is still beyond
    // the data (the padded part of a split Bluestein axis) from the limit on.
    if (limitTest && side.zeroRegion) {
        ifGreaterEqualImmediate(st, index, side.limit);
        emitAssign(st, &st->tempInt, &zero);
        emitEnd(st);
    } else if (limitTest) {
        ifLessImmediate(st, index, side.limit);
        emitAssign(st, &st->tempInt, &one);
        emitEnd(st);
    }
    emitIfGreater(st, &st->tempInt, &zero);
    return true;
}

void emitZeroPadClose(KernelGenState* st, bool opened) {
    if (opened) emitEnd(st);
}

bool dimensionHasZeroRegion(const KernelGenState* st, int64_t dimension) {
    bool applies = st->zeroPadMode ? dimension < st->axisId : dimension > st->axisId;
    return applies && st->zeroPadAxis[dimension] &&
           st->zeroPadStart[dimension] < st->zeroPadEnd[dimension];
}

void emitOtherDimensionCheck(KernelGenState* st, const CodeValue* coordinate, int64_t dimension) {
    if (st->status != 0 || !dimensionHasZeroRegion(st, dimension)) return;
    // The flag exists only where the kernel declared it (not for a zero
    // region of dimension 3). Skipping the test there only costs work: the
    // sequence is transformed like any other.
    if (st->disableThreads.type == 0) return;
    CodeValue zero = immediate(0);
    ifGreaterEqualImmediate(st, coordinate, st->zeroPadStart[dimension]);
    ifLessImmediate(st, coordinate, st->zeroPadEnd[dimension]);
    emitAssign(st, &st->disableThreads, &zero);
    emitEnd(st);
    emitEnd(st);
    st->bufferBoundCheck = 1;
}

void emitHigherDimensionOffsets(KernelGenState* st, int direction, bool checkDimensions) {
    if (st->status != 0) return;
    const CodeValue* S = stridesOf(st, direction);
    int64_t D = st->dimensionCount;
    int64_t components = st->componentCount * st->convolutionFeatureCount;
    if (components < 1) components = 1;
    int64_t batches = st->batchCount.intValue;
    int64_t others = st->otherAxesProduct;
    if (D > 2) {
        globalZ(st);
        if (components * batches >= 2) modImmediate(st, &st->tempInt, &st->tempInt, others);
        // The dimensions other than the kernel's axis, dimension 1 of axis 0
        // being covered by shiftY.
        int64_t dims[4];
        int64_t n = 0;
        for (int64_t i = 1; i < D; i++)
            if (i != st->axisId && !(i == 1 && st->axisId == 0)) dims[n++] = i;
        for (int64_t k = 0; k < n; k++) {
            int64_t i = dims[k];
            emitMod(st, &st->inoutID_y, &st->tempInt, &st->axisSizes[i]);
            if (checkDimensions) emitOtherDimensionCheck(st, &st->inoutID_y, i);
            emitMul(st, &st->inoutID_y, &st->inoutID_y, &S[2 + k], nullptr);
            emitAdd(st, &st->shiftZ, &st->shiftZ, &st->inoutID_y);
            if (k + 1 < n) emitDiv(st, &st->tempInt, &st->tempInt, &st->axisSizes[i]);
        }
    }
    if (components > 1) {
        globalZ(st);
        divImmediate(st, &st->tempInt, &st->tempInt, others);
        modImmediate(st, &st->tempInt, &st->tempInt, components);
        emitMul(st, &st->tempInt, &st->tempInt, &S[D], nullptr);
        emitAdd(st, &st->shiftZ, &st->shiftZ, &st->tempInt);
    }
    if (st->convolutionHere && st->convolutionFeatureCount > 1) {
        CodeValue feature = immediate(st->featureIndex * S[D].intValue);
        emitAdd(st, &st->shiftZ, &st->shiftZ, &feature);
        components = 1;
    }
    if (batches > 1 || st->convolutionKernelCount > 1) {
        if (st->convolutionHere && st->convolutionKernelCount > 1) {
            CodeValue kernel = immediate(st->kernelIndex);
            emitAssign(st, &st->tempInt, &kernel);
        } else {
            globalZ(st);
            divImmediate(st, &st->tempInt, &st->tempInt, components * others);
        }
        emitMul(st, &st->tempInt, &st->tempInt, &S[D + 1], nullptr);
        emitAdd(st, &st->shiftZ, &st->shiftZ, &st->tempInt);
    }
    bool pushed = direction == kMemoryRead ? st->useInputOffset : st->useOutputOffset;
    if (pushed) {
        emitAdd(st, &st->shiftZ, &st->shiftZ,
                direction == kMemoryRead ? &st->inputOffsetValue : &st->outputOffsetValue);
        return;
    }
    int64_t bytes = direction == kMemoryRead ? st->inputOffset.intValue : st->outputOffset.intValue;
    int64_t elementBytes = direction == kMemoryRead ? st->inputElementBytes : st->outputElementBytes;
    if (bytes != 0 && elementBytes > 0) addImmediate(st, &st->shiftZ, &st->shiftZ, bytes / elementBytes);
}

bool outputLayoutDiffers(const KernelGenState* st) {
    for (int k = 0; k < 6; k++)
        if (st->inputStride[k].intValue != st->outputStride[k].intValue) return true;
    if (st->useInputOffset != st->useOutputOffset) return true;
    if (!st->useInputOffset) {
        int64_t in = st->inputElementBytes > 0 ? st->inputOffset.intValue / st->inputElementBytes : 0;
        int64_t out = st->outputElementBytes > 0 ? st->outputOffset.intValue / st->outputElementBytes : 0;
        if (in != out) return true;
    } else {
        return true;  // two push constants: values known only at dispatch
    }
    return st->convolutionHere != 0;
}

}  // namespace spekt::internal
