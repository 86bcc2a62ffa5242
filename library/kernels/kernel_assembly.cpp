// Assembly of Spekt_main: the fixed order of prologue, signature, locals and
// body generators, and the stage loop that hands each radix stage its
// sub-transform length, twiddle-table offset and base angle.
#include "kernels/kernel_assembly.h"

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"
#include "core/kernel_type_codes.h"
#include "core/rader_prime.h"
#include "kernels/generator_helpers.h"
#include "kernels/bluestein_multiply.h"
#include "kernels/cosine_four_steps.h"
#include "kernels/cosine_steps.h"
#include "kernels/kernel_multiply.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/memory_access.h"
#include "kernels/memory_sequence_per_item.h"
#include "kernels/rader_stage.h"
#include "kernels/sequence_in_lanes.h"
#include "kernels/sequences_across_lanes.h"
#include "kernels/split_lanes.h"
#include "kernels/radix_stage.h"
#include "kernels/real_steps.h"
#include "kernels/upload_twiddle.h"
#include "kernels/register_direct.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

// A body step whose generator does not exist yet. Plans that need it are
// refused at creation; should one get here anyway, the kernel fails with
// status 6 instead of computing wrong numbers.
void stepNotBuilt(KernelGenState* st) { setStatus(st, kGenUnsupported); }

// The buffers the kernel uses must have valid element types.
void checkBufferTypes(KernelGenState* st) {
    lookupTypeName(st, st->inputBufferType);
    lookupTypeName(st, st->outputBufferType);
    if (st->convolutionHere || st->useTwiddleLUT || st->useBluestein) lookupTypeName(st, st->complexType);
    if (st->useRaderPow) lookupTypeName(st, st->uint32Type);
}

void readInput(KernelGenState* st, int type) {
    if (st->sequencePerItem) emitSequencePerItemReadWrite(st, kMemoryRead);
    else if (typePosition(type) == kPositionAxisZeroFirst) emitContiguousReadWrite(st, kMemoryRead, type);
    else emitStridedReadWrite(st, kMemoryRead, type);
}

void writeOutput(KernelGenState* st, int type) {
    if (st->sequencePerItem) emitSequencePerItemReadWrite(st, kMemoryWrite);
    else if (typePosition(type) == kPositionAxisZeroFirst) emitContiguousReadWrite(st, kMemoryWrite, type);
    else emitStridedReadWrite(st, kMemoryWrite, type);
}

// The multi-kernel kinds (also on one kernel, in the multi-kernel style) need
// no steps: their memory access does the work.
bool cosineSplitGroup(int group) {
    return group == kGroupCosineISplit || group == kGroupCosineIISplit || group == kGroupCosineIIISplit ||
           group == kGroupCosineIVEvenSplit || group == kGroupCosineIVOddSplit;
}

// The steps of a cosine or sine transform on one kernel, by type.
void cosinePreProcess(KernelGenState* st, int type) {
    int group = typeGroup(type);
    if (cosineSplitGroup(group)) return;
    if (group == kGroupCosineI) emitCosineTypeOneExtension(st);
    else if (group == kGroupCosineII) emitCosineEvenOddReorder(st, 0);
    else if (group == kGroupCosineIII) emitCosineQuarterWaveCombination(st, 0);
    else if (group == kGroupCosineIVEven) emitCosineFourEvenPre(st);
    else if (group == kGroupCosineIVOdd) emitCosineFourOddPre(st);
    else stepNotBuilt(st);
}

void cosinePostProcess(KernelGenState* st, int type) {
    int group = typeGroup(type);
    if (cosineSplitGroup(group)) return;
    if (group == kGroupCosineII) emitCosineQuarterWaveCombination(st, 1);
    else if (group == kGroupCosineIII) emitCosineEvenOddReorder(st, 1);
    else if (group == kGroupCosineIVEven) emitCosineFourEvenPost(st);
    else if (group == kGroupCosineIVOdd) emitCosineFourOddPost(st);
    else stepNotBuilt(st);
}

// Pre-processing between the read and the first stage, by kernel kind.
void preProcess(KernelGenState* st, int type) {
    if (type == kTypeRealInverse) emitComplexToRealPacking(st, type);
    if (st->uploadCount == 1 && isCosineGroup(typeGroup(type))) cosinePreProcess(st, type);
    if (st->useBluestein && st->bluesteinPreMultiplyHere) emitBluesteinMultiplication(st, type, 0);
    emitUploadTwiddle(st, (int)st->kernelVariant, 0);
}

// Post-processing between the last stage and the write.
void postProcess(KernelGenState* st, int type) {
    emitUploadTwiddle(st, (int)st->kernelVariant, 1);
    if (st->useBluestein && st->bluesteinPostMultiplyHere) emitBluesteinMultiplication(st, type, 1);
    if (st->uploadCount == 1 && type == kTypeRealForward && st->r2cPackingHere) emitRealToComplexUnpacking(st, type);
    int group = typeGroup(type);
    if (st->uploadCount == 1 && isCosineGroup(group) && group >= kGroupCosineII) cosinePostProcess(st, type);
}

// A Rader stage by the method of its prime's record (the last record with
// that prime).
void emitRaderStage(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle, int64_t p) {
    int64_t method = -1;
    for (int64_t i = 0; i < st->raderCount && st->raderRecords != nullptr; i++)
        if (st->raderRecords[i].prime == p) method = st->raderRecords[i].method;
    if (method == 0) emitRaderStageFFT(st, subLength, lutOffset, baseAngle, p);
    else if (method == 1) emitRaderStageMultiply(st, subLength, lutOffset, baseAngle, p);
    else setStatus(st, kGenUnsupported);
}

// The stage loop: each stage gets the product of the earlier radices, its
// twiddle-table offset (regions sized by the stage's own kind, as the table
// builder sizes them) and the base angle -pi/subLength (+pi inverse).
void emitStageSequence(KernelGenState* st, int secondPass) {
    int64_t subLength = 1;
    int64_t lutOffset = 0;
    long double baseAngle = st->inverseStages ? kernelPi(st) : -kernelPi(st);
    int64_t K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) {
        int64_t R = st->stageRadix[i];
        bool rader = st->stageRader[i] != 0;
        bool last = i + 1 == st->stageCount;
        if (rader) emitRaderStage(st, subLength, lutOffset, (double)baseAngle, R);
        else emitRadixStage(st, subLength, lutOffset, (double)baseAngle, R);
        // With several register groups the last stage combines the groups in
        // registers; the exchange before it already arranged them.
        if (last && K > 1 && !secondPass) continue;
        if (i >= 1) lutOffset += subLength * twiddleStageBlocks(R, rader);
        if (!rader) {
            int64_t nextRadix = (last || K == 1) ? R : st->stageRadix[i + 1];
            emitStageExchange(st, subLength, lutOffset, (double)baseAngle, R, nextRadix);
        }
        subLength *= R;
        baseAngle /= R;
    }
}

// A Bluestein kernel convolves between the forward and the inverse stages:
// multiplication by the chirp's spectrum, then the stages once more as an
// inverse transform.
void bluesteinConvolution(KernelGenState* st, int type) {
    emitConvolutionRegisterLoad(st, type);
    emitBluesteinConvolution(st, type);
    emitBarrier(st);
    emitConvolutionRegisterStore(st);
    st->inverseStages = 1;
    emitStageSequence(st, 1);
}

// Every pass of a convolution kernel hands its registers over through
// shared memory in the plain layout; the last stage of an inverse pass that
// keeps its registers leaves the bank-padded layout of its exchanges behind.
void usePlainLayout(KernelGenState* st) {
    st->bankPadding = 0;
    st->sharedStride = st->plainStride;
}

// The convolution kernel of the last axis: the forward pass of every
// component, then for every kernel index the multiplication and the inverse
// pass and write of every output component. With several kernels the
// transformed inputs wait in temp_copy.
void convolutionBody(KernelGenState* st, int type) {
    int64_t features = st->convolutionFeatureCount > 1 ? st->convolutionFeatureCount : 1;
    for (int64_t f = features; f-- > 0;) {
        st->featureIndex = f;
        st->inverseStages = 0;
        usePlainLayout(st);
        readInput(st, type);
        preProcess(st, type);
        emitStageSequence(st, 0);
        emitConvolutionRegisterLoad(st, type);
    }
    if (st->convolutionKernelCount > 1)
        for (int64_t r = 0; r < st->registersPerThread * features && r < st->tempCount; r++)
            emitAssign(st, &st->tempCopy[r], &st->temp[r]);
    for (int64_t kernel = 0; kernel < st->convolutionKernelCount; kernel++) {
        st->kernelIndex = kernel;
        st->featureIndex = 0;
        emitKernelMultiplication(st, type);
        emitBarrier(st);
        for (int64_t f = 0; f < features; f++) {
            st->featureIndex = f;
            usePlainLayout(st);
            emitConvolutionRegisterStore(st);
            st->inverseStages = 1;
            emitUploadTwiddle(st, (int)st->kernelVariant, 0);
            emitStageSequence(st, 1);
            postProcess(st, type);
            writeOutput(st, type);
        }
    }
}

// Everything between the signature's "{" and the closing brace.
void emitKernelBody(KernelGenState* st, int type) {
    decideDirectInput(st, type);
    decideDirectOutput(st, type);
    // The first stage finds its registers filled, the last leaves them for the write.
    if (st->sequencePerItem) st->directInput = st->directOutput = 1;
    declareKernelLocals(st, type);
    if (st->laneVectors > 0) {
        emitLaneVectorTransform(st);
        return;
    }
    if (st->sequenceInLanes > 0) {
        emitSequenceInLanesTransform(st);
        return;
    }
    if (st->sequencesAcrossLanes > 0) {
        emitSequencesAcrossLanesTransform(st);
        return;
    }
    if (st->splitLanes > 0) {
        emitSplitLanesTransform(st);
        return;
    }

    st->featureIndex = 0;
    st->kernelIndex = 0;
    if (st->convolutionHere) {
        // Multiplier, Rader and Bluestein steps are refused at creation.
        if (st->registerMultiplier > 1 || st->raderPresent || st->useBluestein) stepNotBuilt(st);
        convolutionBody(st, type);
        return;
    }
    readInput(st, type);
    preProcess(st, type);
    if (!st->raderPresent) emitRegisterLayoutConversion(st, 1);
    emitStageSequence(st, 0);
    if (st->useBluestein && st->bluesteinConvolutionHere) bluesteinConvolution(st, type);
    if (!st->raderPresent) emitRegisterLayoutConversion(st, 0);
    postProcess(st, type);
    writeOutput(st, type);
}

// The file-scope types and functions of the lane form the body takes (in
// the order emitKernelBody chooses it).
void emitLaneFormFunctions(KernelGenState* st) {
    if (st->laneVectors > 0) emitLaneAccessFunctions(st, st->laneVectors);
    else if (st->sequenceInLanes > 0) return;
    else if (st->sequencesAcrossLanes > 0) emitSequencesAcrossLanesFunctions(st);
    else if (st->splitLanes > 0) emitLaneAccessFunctions(st, st->splitLanes);
}

}  // namespace

ResultCode assembleKernel(KernelGenState* st, int type) {
    if (st == nullptr) return kGenUnsupported;
    if (st->status != 0) return (ResultCode)st->status;
    int variant = typePosition(type);
    if (variant == kPositionAxisZeroFirst && st->forceStridedAccess) variant = kPositionOtherAxis;
    st->kernelVariant = variant;

    emitExtensionPragmas(st);
    emitRaderConstantTables(st);
    emitDoubleDoubleTypeWhenUsed(st);
    emitConversionFunctions(st);
    emitPushConstantStruct(st);
    checkBufferTypes(st);
    emitLaneFormFunctions(st);
    emitKernelSignature(st, variant);
    {
        BlockGuard function(st);
        emitKernelBody(st, type);
    }
    ResultCode result = (ResultCode)st->status;
    releaseCoreValues(st);
    return result;
}

}  // namespace spekt::internal
