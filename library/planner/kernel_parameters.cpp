// Per-kernel setup, parameter steps: identity, precision, capacities,
// upload position, direction and chains, real and cosine flags,
// convolution and zero regions.
#include <algorithm>
#include <cstdlib>

#include "codegen/gen_core.h"
#include "core/convolution_layout.h"
#include "planner/kernel_context.h"
#include "core/numeric_constants.h"
#include "core/planner_constants.h"

namespace spekt::internal {


namespace planner {
namespace {

int64_t i64(uint64_t v) { return (int64_t)v; }

// The cosine type wins when both are set; 0 means that the plan has neither.
uint64_t cosineOrSineType(const TransformConfig& c) {
    return c.cosineTransformType != 0 ? c.cosineTransformType : c.sineTransformType;
}

// Double-double is tested before double, so it wins when both are configured. complexSize must be
// set before setCapacities and packingApplies, which divide by it or scale with it.
void setPrecision(KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    KernelGenState* st = k->st;
    st->splitSharedComplex = 0;
    if (c.precisionDoubleDouble || c.precisionDoubleDoubleCompute) {
        st->precisionLevel = 3;
        st->complexSize = i64(kComplexBytesDoubleDouble);
        st->splitSharedComplex = 1;
    } else if (c.precisionDouble || c.precisionDoubleCompute) {
        st->precisionLevel = 1;
        st->complexSize = i64(kComplexBytesDouble);
    } else {
        st->precisionLevel = 0;
        st->complexSize = i64(kComplexBytesSingle);
    }
}

// Derives the kernel's place in the split of its axis. With upload lengths 8, 16 and 4 on a length
// of 512, uploads 0, 1 and 2 get strides 1, 8 and 128, and lastUploadStride is 512 / 4 = 128.
void setUploadPosition(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    const uint64_t* row = k->plan->axisSizes[k->axis];
    const uint64_t* lengths = k->plan->uploadLength[k->axis];
    uint64_t stride = 1;
    for (uint64_t v = 0; v < k->index; v++) stride *= lengths[v];
    setIntConstant(&st->uploadStride, i64(stride));
    uint64_t lastLength = lengths[k->uploadCount - 1];
    // The test for zero guards the division when the plan has no upload lengths for this axis.
    st->lastUploadStride = lastLength == 0 ? 0 : i64(k->length / lastLength);
    // On a later axis the neighbouring sequences are the positions of axis 0; on axis 0 they are
    // the positions covered by the earlier uploads.
    st->interleavedCount = k->axis >= 1 ? i64(row[0]) : i64(stride);
    // Dimension 0 is left out for every axis, and dimension 1 also for axis 0. For sizes 64, 32,
    // 16 the product is 16 for axes 0 and 1, and 32 for axis 2.
    uint64_t others = 1;
    for (uint64_t d = 1; d < c.dimensionCount; d++)
        if (d != k->axis && !(k->axis == 0 && d == 1)) others *= row[d];
    st->otherAxesProduct = i64(others);
    setIntConstant(&st->axisLength, i64(k->length));
    for (int d = 0; d < 4; d++) setIntConstant(&st->axisSizes[d], i64(row[d]));
}

// Needs complexSize from setPrecision and reorderActive from setIdentity, and reads the Rader
// maximum and the register multiplier already held in the state.
void setCapacities(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    uint64_t cs = (uint64_t)st->complexSize;
    // A multiplication stage of prime p keeps p - 1 kernel elements in shared memory.
    uint64_t largestPrime = (uint64_t)st->raderMultiplicationMax;
    // With 32768 bytes, 8-byte elements and a largest prime of 17, the multiplication kernel takes
    // 16 * 8 = 128 bytes and leaves 32640. The state still gets the full size below; only the
    // budget is reduced.
    k->budget = largestPrime != 0 ? c.localMemorySize - cs * (largestPrime - 1) : c.localMemorySize;
    // Upload 0 of axis 0 counts as strided only when the axis has several uploads and reorders
    // them.
    k->strided = k->axis != 0 || (k->uploadCount > 1 && (k->index > 0 || st->reorderActive));
    // A strided access pays for a whole coalesced block, so each element is charged at least
    // coalescingBytes: 32640 bytes at 32 bytes per block give 1020.
    uint64_t capacity = k->budget / std::max(cs, c.coalescingBytes);
    if (k->strided) capacity *= (uint64_t)std::max<int64_t>(1, st->registerMultiplier);
    st->stridedCapacity = i64(capacity);
    st->sharedMemoryBytes = i64(c.localMemorySize);
    st->sharedMemoryPow2 = i64(c.localMemoryPow2);
    st->waveSize = i64(c.waveSize);
    st->sharedBanks = i64(c.sharedBankCount);
}

// Shared elements needed for packing two real sequences: type I needs none
// extra, types II to IV one, real-to-complex one (odd) or two (even).
uint64_t packingExtra(const KernelContext* k) {
    // An even real length of 512 needs 514 elements and an odd one of 511 needs 512.
    uint64_t t = cosineOrSineType(*k->cfg);
    if (t == 1) return 0;
    if (t != 0) return 1;
    return k->length % 2 == 0 ? 2 : 1;
}

// A zero region of dimension 1 (in the untransformed data) skips single
// sequences, while packing reads and writes them in pairs: a pair across the
// region's edge would lose its partner.
bool pairStraddlesZeroRegion(const TransformConfig& c) {
    // The comparison of start and end keeps an enabled but empty region from blocking the packing.
    return c.zeroPadMode == 0 && c.zeroPadAxis[1] && c.zeroPadStart[1] < c.zeroPadEnd[1];
}

// Decides whether two real sequences can share one complex transform. It reads multiKernelReal,
// multiKernelCosine and multiKernelRealStyle, so setDirectionFlags calls it after it has set all
// three.
bool packingApplies(const KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    const KernelGenState* st = k->st;
    if (k->axis != 0 || st->multiKernelReal || st->multiKernelCosine) return false;
    uint64_t t = cosineOrSineType(c);
    bool kind = k->plan->inKernelReal[0] != 0 || (t >= 1 && t <= 3) ||
                (t == 4 && c.axisLength[0] % 2 == 1 && st->multiKernelRealStyle == 0);
    // Packing needs at least two rows to pair up. For a one-dimensional batch these are the rows
    // that foldBatch puts into dimension 1.
    if (!kind || k->plan->axisSizes[0][1] < 2 || pairStraddlesZeroRegion(c)) return false;
    uint64_t elements = k->budget / (uint64_t)st->complexSize;
    if (!k->strided) elements *= (uint64_t)std::max<int64_t>(1, st->registerMultiplier);
    // The packed sequence and its extra elements must fit into shared memory together: 4096 bytes
    // hold 512 single-precision elements, too few for the 514 of an even length 512 unless the
    // register multiplier applies.
    return elements >= k->length + packingExtra(k);
}

}  // namespace

int stagesDirection(const TransformConfig& c, int inverse) {
    switch (cosineOrSineType(c)) {
        case 1: return 0;
        case 3: return inverse ? 0 : 1;
        case 4: return 1;
        // Type II and plans without a cosine or sine type keep the direction of the plan.
        default: return inverse;
    }
}

KernelContext kernelContext(const TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                            int inverse, int chain) {
    // Zeroed first, so that budget and strided stay 0 until setCapacities fills them and the
    // adjustments start out empty.
    KernelContext k = {};
    k.app = app;
    k.cfg = &app->configuration;
    k.plan = plan;
    k.upload = chain ? &plan->secondUploads[axis][upload] : &plan->uploads[axis][upload];
    k.st = &k.upload->state;
    k.axis = axis;
    k.index = upload;
    // At least 1, so that uploadCount - 1 is a valid index and a plan that records no count still
    // has a last upload.
    k.uploadCount = std::max<uint64_t>(1, plan->uploadCount[axis]);
    k.inverse = inverse;
    k.chain = chain;
    // Taken from the plan, so on a Bluestein axis this is the padded length; the configured length
    // stays in axisLength.
    k.length = plan->axisSizes[axis][axis];
    k.bluestein = app->usesBluestein[axis] != 0;
    k.last = upload + 1 == k.uploadCount;
    return k;
}

UploadOrder orderOfKernel(const KernelContext* k) {
    // The scheduler calls the same function with the same inputs, so the zero-region decisions
    // made here agree with the real queue order.
    return uploadOrderOf(k->inverse, k->st->reorderActive != 0, k->bluestein, k->uploadCount);
}

void setIdentity(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    st->axisId = i64(k->axis);
    st->uploadId = i64(k->index);
    st->uploadCount = i64(k->uploadCount);
    st->chainIndex = k->chain;
    st->dimensionCount = i64(c.dimensionCount);
    st->axisLengthConfig = i64(c.axisLength[k->axis]);
    st->piValue = strtold(kPiText, nullptr);
    st->wideIndexing = c.wideIndexing != 0;
    st->firstRaderPrime = i64(c.firstRaderPrime);
    st->raderMultiplyBound = i64(c.raderMultiplyBound);
    st->raderFftLowerBound = i64(c.raderFftLowerBound);
    st->raderUpperBound = i64(c.raderUpperBound);
    st->codeCapacity = i64(c.codeBufferBytes);
    st->tempCapacity = i64(c.fragmentBufferBytes);
    st->raderKernelsInConstants = c.twiddleTableMode != 1;
    // Without Rader stages there is no power table to use, whatever the configuration asks for.
    st->useRaderPow = st->raderCount > 0 ? (c.raderForcesTables != 0) : 0;
    st->raderPowMode = st->useRaderPow ? 2 : 1;
    st->inverse = k->inverse;
    // Reordering needs at least two uploads and is off on Bluestein axes. The flag must be set
    // before setCapacities, which derives the strided flag from it.
    st->reorderActive = (k->uploadCount >= 2 && !k->bluestein) ? (c.reorderUploads != 0) : 0;
    setIntConstant(&st->batchCount, i64(c.batchCount));
    // The order matters: setCapacities divides by the complexSize that setPrecision chooses.
    setPrecision(k);
    setCapacities(k);
    setUploadPosition(k);
}

void setDirectionFlags(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    int adjusted = stagesDirection(c, k->inverse);
    st->inverseStages = adjusted;
    st->useBluestein = k->bluestein;
    st->bluesteinInverse = 0;
    if (k->bluestein) {
        // The first chain transforms forwards, the second backwards.
        st->inverseStages = k->chain;
        // The transform's own direction moves to this flag, since inverseStages now holds the
        // direction of the chain.
        st->bluesteinInverse = adjusted;
    }
    // The convolution sits in upload 0, the outer multiplications in the last upload. With a
    // single upload both are the same kernel, which then carries all three flags.
    st->bluesteinConvolutionHere = k->bluestein && k->index == 0;
    st->bluesteinPreMultiplyHere = k->bluestein && k->last && k->chain == 0;
    st->bluesteinPostMultiplyHere = k->bluestein && k->last && (k->chain == 1 || k->uploadCount == 1);
    // The multiplication happens once all axes are transformed, hence in upload 0 of the last
    // axis.
    st->convolutionHere = c.convolution != 0 && k->axis + 1 == c.dimensionCount && k->index == 0;
    bool inKernel = k->plan->inKernelReal[k->axis] != 0;
    bool extra = k->axis == 0 && k->plan->extraRealKernel != 0;
    bool cosine = cosineOrSineType(c) != 0;
    st->r2cInKernel = inKernel;
    st->multiKernelReal = (inKernel || extra) && k->uploadCount > 1;
    st->dctType = i64(c.cosineTransformType);
    st->dstType = i64(c.sineTransformType);
    st->multiKernelCosine = cosine && k->uploadCount >= 2;
    st->multiKernelRealStyle = 0;
    if (inKernel || cosine) {
        st->multiKernelRealStyle = c.noEvenLengthSplit != 0;
        // A split real axis without the extra kernel, or a split cosine axis, is forced into the
        // multi-kernel form even when the configuration allows the even-length split.
        if (k->uploadCount > 1 && ((inKernel && k->plan->extraRealKernel == 0) || cosine))
            st->multiKernelRealStyle = 1;
        // Type IV on a Bluestein axis takes the multi-kernel form, whose memory
        // access reads only the data of the padded rows.
        if (k->bluestein && cosineOrSineType(c) == 4) st->multiKernelRealStyle = 1;
    }
    // Evaluated last, because packingApplies reads the flags set above.
    st->r2cPackingHere = packingApplies(k) ? (c.noTwoForOnePacking ? 0 : 1) : 0;
    if (k->uploadCount > 1 && (st->reorderActive || k->bluestein) && !c.callerTempBuffer)
        k->adjustments.tempBufferRequired = 1;
}

void setScalingAndZeroRegions(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    // With several convolution components, each is handled as a feature and counted in
    // convolutionFeatureCount, so the component count drops to 1.
    st->componentCount = c.convolutionComponents > 1 ? 1 : i64(c.componentCount);
    st->convolutionFeatureCount = i64(c.convolutionComponents);
    st->convolutionKernelCount = i64(c.kernelCount);
    st->featureIndex = 0;
    st->kernelIndex = 0;
    st->convolutionConjugate = c.convolutionConjugate == 1;
    st->normalizeConvolution = c.normalizeConvolution != 0;
    st->kernelSymmetric = c.kernelSymmetric != 0;
    st->kernelSlotCount = i64(kernelSlotCount(c.convolutionComponents, c.componentCount, c.kernelSymmetric != 0));
    // The second Bluestein chain scales regardless of the configuration, since the backward half
    // of the padded convolution needs it for a correct result.
    st->normalizeHere = (k->bluestein && k->chain == 1) ? 1 : (c.normalizeInverse != 0);
    uint64_t a = k->axis;
    st->zeroPadLimitInput = st->zeroPadLimitOutput = 0;
    if (k->bluestein) {
        // Only the first dataLength elements are data (the axis length, or
        // half of it for the half-length real and type-IV forms); the rest
        // of the padded length counts as zero and is never written.
        uint64_t dataLength = c.axisLength[a];
        // A length of 34 becomes 17 here, because two real values share one complex element.
        if (a == 0 && k->plan->extraRealKernel) dataLength /= 2;
        uint64_t t = cosineOrSineType(c);
        if (t == 4 && c.axisLength[a] % 2 == 0) dataLength /= 2;
        // The input limit belongs to the kernel that first reads the data and the output limit to
        // the one that writes the result. A single upload does both.
        st->zeroPadLimitInput = k->last && (k->chain == 0 || k->uploadCount == 1);
        st->zeroPadLimitOutput = k->last && (k->chain == 1 || k->uploadCount == 1);
        st->zeroPadReadLimit[a] = st->zeroPadWriteLimit[a] = i64(dataLength);
    }
    st->zeroPadMode = c.zeroPadMode != 0;
    for (int d = 0; d < 4; d++) {
        // With the extra real kernel, axis 0 works on half-length complex data, so real positions
        // 32 to 64 become elements 16 to 32. zeroPadStart and zeroPadEnd keep the undivided
        // values.
        int64_t r = (d == 0 && k->plan->extraRealKernel) ? 2 : 1;
        st->zeroPadAxis[d] = c.zeroPadAxis[d] != 0;
        st->zeroPadStart[d] = i64(c.zeroPadStart[d]);
        st->zeroPadEnd[d] = i64(c.zeroPadEnd[d]);
        st->zeroPadReadStart[d] = st->zeroPadWriteStart[d] = i64(c.zeroPadStart[d]) / r;
        st->zeroPadReadEnd[d] = st->zeroPadWriteEnd[d] = i64(c.zeroPadEnd[d]) / r;
    }
    int64_t region = st->zeroPadAxis[a];
    bool conv = c.convolution != 0;
    st->zeroPadInput = st->zeroPadOutput = 0;
    UploadOrder order = orderOfKernel(k);
    // In mode 0 the region lies in the untransformed data: forward plans skip it on their first
    // read, inverse plans on their final write.
    if (!st->zeroPadMode) {
        if (!k->inverse && k->last && k->chain == 0) st->zeroPadInput = region;
        bool plainFinal = runsLast(order, k->index) && !k->bluestein && !conv;
        bool chainFinal = k->last && (k->chain == 1 || k->uploadCount == 1 || conv);
        if (k->inverse && (plainFinal || chainFinal)) st->zeroPadOutput = region;
        // With a convolution, the forward kernel of the last axis also does inverse work. If that
        // axis has one upload, this kernel writes untransformed data along it and must respect the
        // region.
        bool convolutionWrite = conv && a + 1 == c.dimensionCount && k->index == 0 && k->uploadCount == 1;
        if (!k->inverse && convolutionWrite) st->zeroPadOutput = region;
    } else {
        // In the other mode the region lies in the transformed data, so the roles turn round:
        // forward plans skip it on the final write, inverse plans on the first read.
        bool plainFinal = k->index == 0 && !k->bluestein;
        bool chainFinal = k->bluestein && k->last && (k->chain == 1 || k->uploadCount == 1);
        if (!k->inverse && (plainFinal || chainFinal)) st->zeroPadOutput = region;
        if (k->inverse && runsFirst(order, k->index) && k->chain == 0) st->zeroPadInput = region;
    }
}

}  // namespace planner

}  // namespace spekt::internal
