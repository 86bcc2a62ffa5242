#include "kernels/kernel_multiply.h"

#include "core/convolution_layout.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

struct Walk {
    bool strided;   // the transform runs along y (axes above 0)
    bool multi;     // the axis is split over several kernels
    CodeValue* L;   // the thread's index along the transform
    int64_t n;      // threads along the transform
    int64_t count;  // registers per component
};

Walk walkOf(KernelGenState* st) {
    Walk w{};
    w.strided = st->kernelVariant != 0;
    w.multi = lengthOf(st) != st->axisLength.intValue;
    w.L = w.strided ? &st->localId[1] : &st->localId[0];
    w.n = w.strided ? groupY(st) : groupX(st);
    w.count = ceilDiv(lengthOf(st), w.n);
    // Axis 0 reads contiguously; a strided layout there is not built.
    bool regsFit = st->temp != nullptr && w.count * st->convolutionFeatureCount <= st->tempCount;
    if (!regsFit || st->tempConv == nullptr || (w.strided && st->axisId == 0) ||
        (!w.strided && st->stridedAxis)) {
        setStatus(st, kGenUnsupported);
        w.count = 0;
    }
    return w;
}

const CodeValue* kernelStrides(const KernelGenState* st) { return st->outputStride; }

// tempInt = the group-shifted z index of the work item.
void globalZ(KernelGenState* st) {
    emitAssign(st, &st->tempInt, &st->globalId[2]);
    if (!st->useWorkGroupShift[2]) return;
    emitMul(st, &st->tempInt2, &st->workGroupShift[2], &st->localSizeText[2], nullptr);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->tempInt2);
}

// blockInvocationID = the offset of the work item's kernel block: its place
// in the dimensions that z walks, its component (one component per launch
// entry when F = 1), its kernel index or batch entry, and the kernel
// buffer's offset.
void kernelBlockOffset(KernelGenState* st) {
    const CodeValue* S = kernelStrides(st);
    int64_t D = st->dimensionCount;
    int64_t others = st->otherAxesProduct > 0 ? st->otherAxesProduct : 1;
    int64_t C = st->convolutionFeatureCount > 1 ? 1 : (st->componentCount > 0 ? st->componentCount : 1);
    int64_t batches = st->batchCount.intValue;
    CodeValue zero = immediate(0);
    emitAssign(st, &st->blockInvocationID, &zero);
    if (D > 2) {
        globalZ(st);
        modImmediate(st, &st->tempInt, &st->tempInt, others);
        int64_t dims[4];
        int64_t m = 0;
        for (int64_t i = 1; i < D; i++)
            if (i != st->axisId && !(i == 1 && st->axisId == 0)) dims[m++] = i;
        for (int64_t k = 0; k < m; k++) {
            emitMod(st, &st->inoutID_y, &st->tempInt, &st->axisSizes[dims[k]]);
            emitMul(st, &st->inoutID_y, &st->inoutID_y, &S[2 + k], nullptr);
            emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->inoutID_y);
            if (k + 1 < m) emitDiv(st, &st->tempInt, &st->tempInt, &st->axisSizes[dims[k]]);
        }
    }
    if (C > 1) {
        globalZ(st);
        divImmediate(st, &st->tempInt, &st->tempInt, others);
        modImmediate(st, &st->tempInt, &st->tempInt, C);
        emitMul(st, &st->tempInt, &st->tempInt, &S[D], nullptr);
        emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->tempInt);
    }
    int64_t block = st->kernelSlotCount * S[D].intValue;
    if (st->convolutionKernelCount > 1) {
        addImmediate(st, &st->blockInvocationID, &st->blockInvocationID, st->kernelIndex * block);
    } else if (batches > 1) {
        globalZ(st);
        divImmediate(st, &st->tempInt, &st->tempInt, C * others);
        mulImmediate(st, &st->tempInt, &st->tempInt, block);
        emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->tempInt);
    }
    if (st->useKernelOffset) {
        emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->kernelOffsetValue);
    } else if (st->kernelOffset.intValue != 0 && st->kernelElementBytes > 0) {
        addImmediate(st, &st->blockInvocationID, &st->blockInvocationID,
                     st->kernelOffset.intValue / st->kernelElementBytes);
    }
}

// Where the thread's sequence starts along the axis (tempInt2, as the read
// placed it) and the part of its index that does not move with the
// register (added to blockInvocationID). Returns the blocks opened: the
// sequence bound of the strided layout.
int sequencePlace(KernelGenState* st, const Walk& w) {
    const CodeValue* S = kernelStrides(st);
    int64_t N = lengthOf(st);
    if (w.strided) {
        int64_t stride = st->uploadStride.intValue, interleaved = st->interleavedCount;
        modImmediate(st, &st->inoutID_x, &st->shiftX, interleaved);
        emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->inoutID_x);
        divImmediate(st, &st->tempInt2, &st->shiftX, interleaved);
        modImmediate(st, &st->tempInt2, &st->tempInt2, stride);
        divImmediate(st, &st->tempInt, &st->shiftX, interleaved * stride);
        mulImmediate(st, &st->tempInt, &st->tempInt, N * stride);
        emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
        int64_t bound = w.multi ? st->axisLength.intValue : st->axisLengthConfig;
        ifLessImmediate(st, &st->tempInt2, bound);
        return 1;
    }
    bool rows = st->axisSizes[1].intValue >= 2;
    if (w.multi) {
        // Sequences of the split axis lie lastUploadStride apart.
        int64_t last = st->lastUploadStride;
        int64_t q = N > 0 && last / N > 0 ? last / N : 1;
        modImmediate(st, &st->tempInt, &st->shiftX, q);
        mulImmediate(st, &st->tempInt2, &st->tempInt, N);
        divImmediate(st, &st->tempInt, &st->shiftX, q);
        mulImmediate(st, &st->tempInt, &st->tempInt, groupY(st) * last);
        emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
        mulImmediate(st, &st->tempInt, &st->localId[1], last);
        emitAdd(st, &st->tempInt2, &st->tempInt2, &st->tempInt);
        if (rows) {
            emitMul(st, &st->tempInt, &st->shiftY, &S[1], nullptr);
            emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->tempInt);
        }
        return 0;
    }
    if (!rows) return 0;
    // One kernel: the group's rows start at shiftY.
    emitAdd(st, &st->inoutID_y, &st->shiftY, &st->localId[1]);
    int opened = 0;
    if (st->axisSizes[1].intValue % groupY(st) != 0) {
        emitIfLess(st, &st->inoutID_y, &st->axisSizes[1]);
        opened = 1;
    }
    emitMul(st, &st->tempInt, &st->inoutID_y, &S[1], nullptr);
    emitAdd(st, &st->blockInvocationID, &st->blockInvocationID, &st->tempInt);
    return opened;
}

// inoutID = the kernel index of register k's element (component slot 0).
// Opens the bound of a split axis 0 (its last group holds fewer sequences);
// returns whether it did.
bool registerIndex(KernelGenState* st, const Walk& w, int64_t k) {
    const CodeValue* S = kernelStrides(st);
    addImmediate(st, &st->inoutID, w.L, k * w.n);
    if (w.strided) mulImmediate(st, &st->inoutID, &st->inoutID, st->uploadStride.intValue);
    if (w.strided || w.multi) emitAdd(st, &st->inoutID, &st->inoutID, &st->tempInt2);
    bool bound = !w.strided && w.multi;
    if (bound) ifLessImmediate(st, &st->inoutID, st->axisLength.intValue);
    if (w.strided) emitMul(st, &st->inoutID, &st->inoutID, &S[1], nullptr);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->blockInvocationID);
    return bound;
}

CodeValue* dataRegister(KernelGenState* st, int64_t k, int64_t component) {
    CodeValue* regs = st->convolutionKernelCount > 1 ? st->tempCopy : st->temp;
    return &regs[k + component * st->registersPerThread];
}

// tempConv[j] = sum over the inputs i of kernel[slot(j, i)] * x_i.
void accumulate(KernelGenState* st, int64_t k) {
    const CodeValue* S = kernelStrides(st);
    int64_t F = st->convolutionFeatureCount > 1 ? st->convolutionFeatureCount : 1;
    for (int64_t j = 0; j < F; j++) {
        for (int64_t i = 0; i < F; i++) {
            int64_t slot = (int64_t)kernelSlotOf((uint64_t)j, (uint64_t)i, (uint64_t)F, st->kernelSymmetric != 0);
            addImmediate(st, &st->tempInt, &st->inoutID, slot * S[st->dimensionCount].intValue);
            emitGlobalLoad(st, &st->loc_0, &st->kernelObj, &st->tempInt);
            CodeValue* x = dataRegister(st, k, i);
            // Correlation: the product takes conj(x), x itself stays.
            if (st->convolutionConjugate) emitNegate(st, &x->parts[1], &x->parts[1]);
            emitMul(st, &st->w, &st->loc_0, x, nullptr);
            if (st->convolutionConjugate) emitNegate(st, &x->parts[1], &x->parts[1]);
            emitAdd(st, &st->tempConv[j], &st->tempConv[j], &st->w);
        }
    }
}

// Register k of each output component = its sum, with normalizeConvolution
// divided by the sum's magnitude.
void writeBack(KernelGenState* st, int64_t k) {
    int64_t F = st->convolutionFeatureCount > 1 ? st->convolutionFeatureCount : 1;
    for (int64_t j = 0; j < F; j++) {
        CodeValue* out = &st->temp[k + j * st->registersPerThread];
        CodeValue* sum = &st->tempConv[j];
        if (!st->normalizeConvolution) {
            emitAssign(st, out, sum);
            continue;
        }
        emitMul(st, &st->loc_0x, &sum->parts[0], &sum->parts[0], nullptr);
        emitFma(st, &st->loc_0x, &sum->parts[1], &sum->parts[1], &st->loc_0x);
        emitReciprocalSqrt(st, &st->loc_0x, &st->loc_0x);
        emitMul(st, out, sum, &st->loc_0x, nullptr);
    }
}

}  // namespace

void emitKernelMultiplication(KernelGenState* st, int type) {
    (void)type;
    if (st->status != 0) return;
    Walk w = walkOf(st);
    bool enabled = openEnabledThreads(st);
    kernelBlockOffset(st);
    int sequenceBlocks = sequencePlace(st, w);
    int64_t F = st->convolutionFeatureCount > 1 ? st->convolutionFeatureCount : 1;
    for (int64_t k = 0; k < w.count; k++) {
        for (int64_t j = 0; j < F; j++) zeroInitialize(st, &st->tempConv[j]);
        bool partial = (k + 1) * w.n > lengthOf(st);
        if (partial) ifLessImmediate(st, w.L, lengthOf(st) - k * w.n);
        bool bound = registerIndex(st, w, k);
        accumulate(st, k);
        writeBack(st, k);
        if (bound) emitEnd(st);
        if (partial) emitEnd(st);
    }
    for (int b = 0; b < sequenceBlocks; b++) emitEnd(st);
    if (enabled) emitEnd(st);
}

}  // namespace spekt::internal
