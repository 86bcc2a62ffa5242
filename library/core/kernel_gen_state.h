// The generator record of one kernel.
//
// One KernelGenState per generated kernel (embedded in its AxisUpload). The
// planner fills its parameters, the code generation core sets up precision,
// type names and named values, and the kernel assembly writes the text into
// `code` through the emitters. The record is zero-filled by its creator; every
// field that is zero means "not set / default".
//
// Sections: the generator core (this file's owner), then `// planner:`,
// `// butterflies:` and `// memory and stages:` where the planner, the
// butterfly generators and the memory/stage generators keep the fields they add.
#pragma once

#include <cstdint>

#include "core/code_value.h"

namespace spekt::internal {


// Planner record of one prime handled by Rader's algorithm (planner/rader_prime.h).
struct RaderPrime;

// Upper bound of radix stages of one kernel (2^64 in radix-2 stages plus
// Rader stages fit).
constexpr int kMaxKernelStages = 64;
// Per-radix tables are indexed by the radix itself (2 to 32).
constexpr int kRadixIndexSlots = 33;

// Generator status values (first non-zero wins; every operation does nothing
// once it is set).
constexpr int32_t kGenOutOfMemory = 1;     // a buffer or value could not be allocated
constexpr int32_t kGenCodeBufferFull = 2;  // a fragment does not fit in `code`
constexpr int32_t kGenFormatFailed = 3;    // formatting a fragment failed or overflowed `tempText`
constexpr int32_t kGenUnsupported = 6;     // operand kinds/types not supported, bad type code, long name

// The six precision choices of the configuration plus the first transformed
// axis, which decide the compute and memory types of a kernel.
struct PrecisionChoice {
    int64_t precisionHalf;
    int64_t precisionHalfMemoryOnly;
    int64_t precisionDouble;
    int64_t precisionDoubleDouble;
    int64_t precisionDoubleDoubleCompute;
    int64_t precisionDoubleCompute;
    int64_t firstAxis;
};

// Builds a PrecisionChoice from any configuration record with the usual field
// names (TransformConfig), so this header needs no interface header.
template <class Config>
PrecisionChoice precisionChoiceOf(const Config& config, int64_t firstAxis) {
    PrecisionChoice p{};
    p.precisionHalf = config.precisionHalf != 0;
    p.precisionHalfMemoryOnly = config.precisionHalfMemoryOnly != 0;
    p.precisionDouble = config.precisionDouble != 0;
    p.precisionDoubleDouble = config.precisionDoubleDouble != 0;
    p.precisionDoubleDoubleCompute = config.precisionDoubleDoubleCompute != 0;
    p.precisionDoubleCompute = config.precisionDoubleCompute != 0;
    p.firstAxis = firstAxis;
    return p;
}

struct KernelGenState {
    // ---- generator core: text buffers and status ----
    int32_t status;        // first generator error, 0 = none
    char* code;            // kernel text being built (always zero-terminated)
    int64_t codeCapacity;  // bytes of `code` (default 4000000)
    int64_t codeLength;    // characters used in `code`
    char* tempText;        // scratch buffer for one fragment
    int64_t tempCapacity;  // bytes of `tempText` (default 5000)
    int64_t tempLength;    // length of the last formatted fragment

    // ---- generator core: types (kind-0 type codes) ----
    int32_t realType, complexType;                    // compute types
    int32_t inputMemRealType, inputMemComplexType;    // as stored in input memory
    int32_t outputMemRealType, outputMemComplexType;  // as stored in output memory
    int32_t intType;     // signed index type: 31 with wideIndexing, else 11
    int32_t uintType;    // unsigned index type: 21 with wideIndexing, else 1
    int32_t uint32Type;  // always 1
    int32_t inputBufferType, outputBufferType;  // element types of `inputs` / `outputs`

    // ---- generator core: type-name records ----
    // typeNames[precision][shape]: shape 1 integer, 2 real, 3 complex; shape 0
    // holds the literal suffix of the precision ("h", "f", "", "").
    CodeValue typeNames[4][4];
    CodeValue constantQualifier;  // "__constant"
    CodeValue functionQualifier;  // "static __inline__ "

    // ---- generator core: buffers (kind 2) ----
    CodeValue inputs, outputs, kernelObj, sdata, twiddleLUT;
    CodeValue BluesteinMultiplication, BluesteinConvolutionKernel;
    CodeValue gPow;  // "g_pow", the one power table when raderPowMode is 2
    // Per Rader record (parallel to raderRecords, raderCount entries each):
    // "g_pow_%d", "r_rader_kernel_%d", "i_rader_kernel_%d" with the prime.
    CodeValue* raderPowTables;
    CodeValue* raderKernelsReal;
    CodeValue* raderKernelsImag;

    // ---- generator core: work-item expressions (uint32Type + 100) ----
    CodeValue localId[3];       // "get_local_id(i)"
    CodeValue localSizeText[3];  // the work-group size of dimension i as text
    CodeValue rowItem[2];        // with affineRowWidth: the item along its row, and the row
    CodeValue globalId[3];
    CodeValue groupId[3];

    // ---- generator core: push-constant values (uintType + 100), only when flagged ----
    CodeValue workGroupShift[3];  // "workGroupShiftX/Y/Z"
    CodeValue inputOffsetValue;   // "inputOffset"
    CodeValue outputOffsetValue;  // "outputOffset"
    CodeValue kernelOffsetValue;  // "kernelOffset"

    // ---- generator core: kernel local variables ----
    CodeValue* temp;      // registers "temp_%d"
    int64_t tempCount;
    CodeValue* tempCopy;  // "temp_copy_%d", tempCount of them (convolution with several kernels)
    CodeValue* tempConv;  // "temp_conv_%d", convolutionFeatureCount of them
    int64_t tempConvCount;
    CodeValue w;
    CodeValue tempQuad, tempQuad2, tempQuad3;  // double-double scratch (double-double kernels only)
    CodeValue tempIntQuad;
    CodeValue* loc;       // "loc_%d", locCount of them
    CodeValue loc_0;      // alias of loc register 0 (not declared)
    CodeValue loc_0x;     // real alias of loc_0.x (not declared)
    CodeValue tempInt, tempInt2, shiftX, shiftY, shiftZ;
    CodeValue* x0;        // Rader temporaries "x0_%d" (some reuse loc names)
    int64_t x0Count;
    CodeValue iw;
    CodeValue stageInvocationID, blockInvocationID, sdataID, combinedID, inoutID;
    CodeValue inoutID2;
    CodeValue inoutID_x, inoutID_y;
    CodeValue disableThreads;
    CodeValue raderIDx, raderIDx2;
    CodeValue LUTId;
    CodeValue angle;
    CodeValue mult;

    // ---- planner: ----
    // Fields the generator core itself reads are declared here with their
    // planner names; the planner adds the rest of its fields below them.
    int64_t axisId, uploadId, uploadCount;
    int64_t inverse, reorderActive;
    int64_t wideIndexing;
    CodeValue transformLength;  // integer constant: length this kernel transforms
    CodeValue axisLength;       // integer constant: length of the whole axis
    CodeValue uploadStride;     // integer constant
    CodeValue groupSize[3];     // integer constants: work-group size x, y, z
    int64_t groupIdSwap;
    int64_t useWorkGroupShift[3];
    int64_t useInputOffset, useOutputOffset, useKernelOffset;
    int64_t pushConstantCount;
    int64_t r2cPackingHere;
    int64_t convolutionHere, convolutionFeatureCount, convolutionKernelCount;
    int64_t zeroPadAxis[4];
    int64_t useTwiddleLUT, useLUT4Step;
    int64_t dctType, dstType;
    int64_t raderPowMode, raderKernelsInConstants;
    // per-upload radix decomposition
    int64_t registersPerRadix[kRadixIndexSlots];
    int64_t minRegisters, registersPerThread;
    int64_t registerMultiplier;
    int64_t stageCount;
    int64_t stageRadix[kMaxKernelStages];
    int64_t stageRader[kMaxKernelStages];
    int64_t maxCompositeRadix, locCount;
    int64_t raderCount, raderPresent;
    RaderPrime* raderRecords;  // raderCount records
    int64_t raderMultiplicationMax, raderViaFFT;
    int64_t raderThreads, raderMulMinRegisters, raderRegisterCount;
    // per-kernel setup: identity and direction
    int64_t chainIndex;        // 0 first chain, 1 second chain of a Bluestein axis
    int64_t dimensionCount;
    int64_t axisLengthConfig;  // the configured length of the axis
    CodeValue axisSizes[4];    // integer constants: axisSizes[axis][k] of the plan
    long double piValue;
    int64_t inverseStages, bluesteinInverse;
    int64_t firstRaderPrime, raderMultiplyBound, raderFftLowerBound, raderUpperBound;
    int64_t stridedGroupDivisor;  // upload 0 of a strided axis: capacity divisor
    // precision
    int64_t precisionLevel;  // 0 single or half compute, 1 double, 3 double-double
    int64_t complexSize;     // bytes of one compute complex: 8, 16 or 32
    int64_t splitSharedComplex;
    // upload position and capacities
    int64_t lastUploadStride, interleavedCount, otherAxesProduct;
    int64_t sharedMemoryBytes, sharedMemoryPow2, stridedCapacity;
    int64_t waveSize, sharedBanks, waveCount;
    // real, cosine and Bluestein
    int64_t r2cInKernel, multiKernelReal, multiKernelCosine, multiKernelRealStyle;
    int64_t useBluestein, bluesteinConvolutionHere, bluesteinPreMultiplyHere, bluesteinPostMultiplyHere;
    // convolution and scaling
    int64_t componentCount;  // components one kernel handles
    CodeValue batchCount;    // integer constant
    int64_t normalizeHere;
    int64_t featureIndex, kernelIndex;
    int64_t convolutionConjugate, normalizeConvolution, kernelSymmetric;  // the configuration's
    int64_t kernelSlotCount;  // stored kernels per kernel index or batch entry
    // tables
    int64_t useRaderPow;
    CodeValue raderMultiplicationLength;  // integer constant: raderMultiplicationMax - 1
    // memory
    CodeValue inputStride[6], outputStride[6];  // integer constants, in elements
    CodeValue inputOffset, outputOffset, kernelOffset;  // integer constants, in bytes
    int64_t inputBlockBytes, inputBlockCount;
    int64_t outputBlockBytes, outputBlockCount;
    int64_t kernelBlockBytes, kernelBlockCount;
    int64_t inputElementBytes, outputElementBytes, kernelElementBytes;
    // zero regions: the configured ones, and per axis the bounds used when
    // reading and writing ([start, end) skipped; only `limit` elements used
    // when the limit flag of the side is set)
    int64_t zeroPadStart[4], zeroPadEnd[4], zeroPadMode;
    int64_t zeroPadInput, zeroPadOutput;
    int64_t zeroPadLimitInput, zeroPadLimitOutput;
    int64_t zeroPadReadStart[4], zeroPadReadEnd[4], zeroPadReadLimit[4];
    int64_t zeroPadWriteStart[4], zeroPadWriteEnd[4], zeroPadWriteLimit[4];
    // launch
    int64_t forceStridedAccess, stridedAxis;
    int64_t pushConstantBytes;
    // register-direct decisions (asked by the assembler)
    int64_t directInput, directOutput;
    // Planner: the items along each sequence hold it whole in their registers,
    // read from global memory straight into them and written straight back.
    int64_t sequencePerItem;
    // Planner: the work-items run as rows of affineRowWidth items (0: off) in
    // a two-dimensional group, item t at (t % width, t / width), so that
    // every shared, buffer and twiddle address grows linearly along a row;
    // shared memory then holds planes of parts without bank padding.
    int64_t affineRowWidth;
    int64_t barriersWritten;  // with affineRowWidth: barriers so far (names each row index)
    // Planner: shared memory holds two copies of the planes and each exchange
    // writes the one the stage did not read, so that no barrier is needed
    // between a stage's loads and the stores after it (1 on). The generator
    // keeps the real-element offset of the second copy and that of the copy
    // in use.
    int64_t sharedTwoCopies;
    int64_t sharedCopyOffset, sharedCopy;
    // Planner: the stages run as vector lanes of this many butterflies, with
    // split shared arrays (0: the usual stages).
    int64_t laneVectors;
    // Planner: with laneVectors, the kernel is the first of a split axis 0:
    // dense sequences in, the axis's transposed order out (1 on).
    int64_t laneSplitFirst;
    // Planner: each work-item transforms one whole sequence held as vectors
    // of this many consecutive positions, in its registers (0: off).
    int64_t sequenceInLanes;
    // Planner: the lanes of every vector are this many neighbouring
    // sequences, kept in shared memory with their positions interleaved
    // (0: off).
    int64_t sequencesAcrossLanes;
    // Planner: a later kernel of a split axis 0 whose work-items each hold
    // this many neighbouring sequences as the lanes of vectors (0: off).
    int64_t splitLanes;
    // Planner: a kernel of a split axis 0 in the strided layout whose
    // neighbouring sequences (local id X) are the items the compiler packs:
    // every address grows linearly with that id (the group's width divides
    // the upload stride, its items the length of the first kernel), elements
    // move part by part, shared memory holds planes, and the item indices are
    // named anew after every barrier (1 on).
    int64_t affineStrided;

    // ---- butterflies: ----
    // Written by each radix stage, read by its butterflies: the stage's
    // twiddle blocks were copied into sdata from index 0.
    int64_t sharedLUT;
    // Twiddle table of the kernel (built before the text): its size and the
    // entry offsets of the regions after the stage regions.
    int64_t twiddleBytes;
    int64_t lut4StepOffset;
    int64_t cosineLutOffset, cosineLutOffset2;

    // ---- memory and stages: ----
    // Layout variant of the kernel: 0 contiguous (transform along work-group
    // x), 1 or 2 strided (along y). A type ending in 0 with forceStridedAccess
    // runs as variant 1.
    int64_t kernelVariant;
    // Shared-memory layout in force: distances between sequences (contiguous)
    // or between transform positions (strided), with and without bank
    // padding; bankPadding says whether one slot follows every sharedBanks/2
    // elements. The exchanges switch them; reads and writes use them as they
    // stand. Integer constants.
    CodeValue sharedStride, plainStride, paddedStride;
    int64_t bankPadding;
    int64_t sharedElements;    // size of sdata in complex elements
    int64_t sharedImagOffset;  // split layout: imaginary parts this far behind
    // Set once some dimension's zero region can switch threads off: memory
    // statements then test disableThreads.
    int64_t bufferBoundCheck;
};

}  // namespace spekt::internal
