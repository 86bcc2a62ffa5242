// The configuration step of createTransformApp: copies the caller's record
// into the application field by field (a zero field takes its default),
// applies the vendor rules and validates. The order of the checks is part of
// the interface: the first failing check decides the result code.
#include "config/apply_configuration.h"
#include "core/element_sizes.h"
#include "image/app_image.h"
#include "config/device_query.h"
#include "config/config_constants.h"
#include "config/extent_checks.h"
#include "core/integer_math.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace spekt::internal {


namespace {

using config::VendorRow;

// "caller wins": the caller's value when non-zero, else the default.
template <class T>
T orDefault(T callerValue, T defaultValue) {
    // Zero cannot be requested through this helper, since it reads as "not set". To override a
    // non-zero default the caller has to pass some other non-zero value.
    return callerValue != 0 ? callerValue : defaultValue;
}

bool anyDouble(const TransformConfig& c) {
    // Counts double precision used only for computing as well as double precision in storage.
    return c.precisionDouble || c.precisionDoubleDouble || c.precisionDoubleDoubleCompute || c.precisionDoubleCompute;
}

bool doubleDouble(const TransformConfig& c) { return c.precisionDoubleDouble || c.precisionDoubleDoubleCompute; }

bool cosineOrSine(const TransformConfig& c) { return c.cosineTransformType != 0 || c.sineTransformType != 0; }

const VendorRow& vendorRow(uint64_t vendorId) {
    for (const VendorRow& row : config::kVendorRows)
        if (row.vendorId == vendorId) return row;
    // An unknown vendor gets the last row, so the generic entry has to stay at the end of the
    // table and new vendors go before it.
    return config::kVendorRows[sizeof(config::kVendorRows) / sizeof(config::kVendorRows[0]) - 1];
}

}  // namespace

// The device type is a bit mask, and the first row whose bit is set wins, so row order decides for
// a device that reports several bits. Null means that no row matches.
const config::DeviceTypeRow* deviceTypeRow(uint64_t deviceType) {
    for (const config::DeviceTypeRow& row : config::kDeviceTypeRows)
        if ((deviceType & row.typeBit) != 0) return &row;
    return nullptr;
}

namespace {

// Comparing with value / 2 keeps the doubling from overflowing. For 48 the loop goes on to 32 and
// stops, because 32 is above 24; zero stays zero.
uint64_t largestPowerOfTwoAtMost(uint64_t value) {
    if (value == 0) return 0;
    uint64_t p = 1;
    while (p <= value / 2) p *= 2;
    return p;
}

void copyPrecision(TransformConfig& a, const TransformConfig& c) {
    a.precisionDouble = c.precisionDouble;
    a.precisionDoubleDouble = c.precisionDoubleDouble;
    a.precisionDoubleDoubleCompute = c.precisionDoubleDoubleCompute;
    a.precisionHalf = c.precisionHalf;
    a.precisionHalfMemoryOnly = c.precisionHalfMemoryOnly;
    a.precisionDoubleCompute = c.precisionDoubleCompute;
}

// Only the pointers are taken over, so the caller's two arrays must outlive their use by the
// application. A row count of zero leaves the table to buildPaddingTable later on.
ResultCode copyCallerPaddingTable(TransformConfig& a, const TransformConfig& c) {
    if (c.callerPaddingRows == 0) return kResultSuccess;
    a.callerPaddingRows = c.callerPaddingRows;
    a.paddingThresholds = c.paddingThresholds;
    a.paddedLengths = c.paddedLengths;
    if (c.paddingThresholds == nullptr || c.paddedLengths == nullptr) return kResultNoPaddingTable;
    return kResultSuccess;
}

// Fills in the defaults that later steps merge with the caller's values. The table columns are
// chosen by the precision flags in the application's record, so copyPrecision must have run.
void applyVendorTable(TransformConfig& a, const DeviceFacts& facts) {
    const VendorRow& row = vendorRow(facts.vendorId);
    bool smallLocal = facts.localMemorySize < config::kSmallLocalMemory;
    // Narrower than anyDouble: with precisionDoubleCompute alone the twiddle mode comes from the
    // double column, while the three-kernel threshold still comes from the single one.
    bool doubleStorage = a.precisionDouble || doubleDouble(a);
    a.vendorId = facts.vendorId;
    a.maxWorkGroupSize = facts.maxWorkGroupSize;
    for (int i = 0; i < 3; i++) {
        a.maxWorkItemSizes[i] = facts.maxWorkItemSizes[i];
        a.maxGroupCount[i] = config::kNoGroupCountLimit;
    }
    // The comparison guards the unsigned subtraction: a reserve of 1000 leaves 3000 of 4000 bytes,
    // but 0 of 800 instead of a huge wrapped number.
    a.localMemorySize =
        facts.localMemorySize > row.localMemoryReserve ? facts.localMemorySize - row.localMemoryReserve : 0;
    a.raderForcesTables = 1;
    a.coalescingBytes = a.precisionHalf ? row.coalescingBytesHalf : row.coalescingBytes;
    a.twiddleTableMode = anyDouble(a) ? row.twiddleTableModeDouble : row.twiddleTableModeSingle;
    a.registerMultiplierLimit = smallLocal ? row.registerMultiplierLimitSmallLocal : row.registerMultiplierLimit;
    a.waveSize = row.waveSize;
    a.threeKernelThreshold = doubleStorage ? row.threeKernelThresholdDouble : row.threeKernelThresholdSingle;
    a.multiplierForNonPow2 = 0;
    a.multiplierLimitMultiUpload = 1;
}

// The device-type row over the vendor row; the caller's non-zero choice wins.
void applyDeviceTypeRow(TransformConfig& a, const TransformConfig& c, const DeviceFacts& facts) {
    const config::DeviceTypeRow* row = deviceTypeRow(facts.deviceType);
    // Without a matching row the settings here fall back to -1, except groupPrivateBytes, which
    // falls back to 0.
    int64_t byDevice = row != nullptr ? row->sequencePerItemDirect : -1;
    a.sequencePerItemDirect = orDefault<int64_t>(c.sequencePerItemDirect, byDevice);
    int64_t affineByDevice = row != nullptr ? row->affineSharedLayout : -1;
    a.affineSharedLayout = orDefault<int64_t>(c.affineSharedLayout, affineByDevice);
    int64_t lanes = -1;
    bool doubleCompute = a.precisionDouble || a.precisionDoubleCompute;
    if (row != nullptr) lanes = doubleCompute ? row->laneVectorWidthDouble : row->laneVectorWidthSingle;
    a.laneVectorWidth = orDefault<int64_t>(c.laneVectorWidth, lanes);
    a.groupPrivateBytes = orDefault<uint64_t>(c.groupPrivateBytes, row != nullptr ? row->groupPrivateBytes : 0);
    a.sequenceInLanes = orDefault<int64_t>(c.sequenceInLanes, row != nullptr ? row->sequenceInLanes : -1);
    int64_t across = -1;
    if (row != nullptr) across = doubleCompute ? row->sequencesAcrossLanesDouble : row->sequencesAcrossLanesSingle;
    a.sequencesAcrossLanes = orDefault<int64_t>(c.sequencesAcrossLanes, across);
    a.splitSequenceLanes =
        orDefault<int64_t>(c.splitSequenceLanes, row != nullptr ? row->splitSequenceLanes : -1);
    a.splitFirstLanes = orDefault<int64_t>(c.splitFirstLanes, row != nullptr ? row->splitFirstLanes : -1);
    a.splitFirstGroupSequences =
        orDefault<int64_t>(c.splitFirstGroupSequences, row != nullptr ? row->splitFirstGroupSequences : -1);
}

ResultCode applyShapeAndStrides(TransformConfig& a, const TransformConfig& c) {
    if (c.dimensionCount == 0) return kResultNoDimensions;
    // Later loops, such as the zero-padding one in applyKind, run up to dimensionCount over fixed
    // arrays, so the count must be bounded before it is stored.
    if (c.dimensionCount > config::kMaxDimensions) return kResultTooManyDimensions;
    if (c.axisLength[0] == 0) return kResultNoAxisLength;
    a.dimensionCount = c.dimensionCount;
    // Axes left at zero become length 1, so products over all four axes need no special case.
    for (int k = 0; k < 4; k++) a.axisLength[k] = orDefault<uint64_t>(c.axisLength[k], 1);
    a.separateInputBuffer = c.separateInputBuffer;
    a.separateOutputBuffer = c.separateOutputBuffer;
    uint64_t n0 = a.axisLength[0];
    bool r2c = c.realToComplex != 0;
    // The main buffer counts complex values here and in-place real data counts reals: for a
    // real-to-complex length of 8 the strides are 5 and 10, the same memory. A separate real
    // buffer needs no padding and keeps 8.
    a.bufferStride[0] = orDefault(c.bufferStride[0], r2c ? n0 / 2 + 1 : n0);
    a.inputBufferStride[0] = orDefault(c.inputBufferStride[0], r2c && !c.separateInputBuffer ? n0 + 2 : n0);
    a.outputBufferStride[0] = orDefault(c.outputBufferStride[0], r2c && !c.separateOutputBuffer ? n0 + 2 : n0);
    for (int k = 1; k < 4; k++) {
        // Each stride builds on the merged one before it, so a caller's choice carries upward:
        // lengths 8 by 4 with a first stride of 16 give a second stride of 64, not 32.
        a.bufferStride[k] = orDefault(c.bufferStride[k], a.bufferStride[k - 1] * a.axisLength[k]);
        a.inputBufferStride[k] = orDefault(c.inputBufferStride[k], a.inputBufferStride[k - 1] * a.axisLength[k]);
        a.outputBufferStride[k] = orDefault(c.outputBufferStride[k], a.outputBufferStride[k - 1] * a.axisLength[k]);
    }
    return kResultSuccess;
}

// Counts above one are refused before the array is read: the kernels and
// the dispatch address exactly one buffer per slot, and the library cannot
// know how long the caller's array really is. The one size must be non-zero
// (a missing array is allowed).
ResultCode checkSizes(uint64_t count, const uint64_t* sizes, ResultCode zeroSizeCode) {
    if (count > 1) return kResultMultipleBuffers;
    if (sizes != nullptr && sizes[0] == 0) return zeroSizeCode;
    return kResultSuccess;
}

// A separate input or output buffer keeps the caller's count, sizes and
// buffer; otherwise the role takes the main buffer's.
ResultCode applySeparateBuffer(uint64_t separate, uint64_t count, uint64_t* sizes, cl_mem* buffer,
                               const TransformConfig& a, ResultCode zeroSizeCode, uint64_t* roleCount,
                               uint64_t** roleSizes, cl_mem** roleBuffer) {
    if (!separate) {
        *roleCount = a.bufferCount;
        *roleSizes = a.bufferSizes;
        *roleBuffer = a.buffer;
        return kResultSuccess;
    }
    *roleCount = count != 0 ? count : 1;
    ResultCode r = checkSizes(*roleCount, sizes, zeroSizeCode);
    if (r != kResultSuccess) return r;
    *roleSizes = sizes;
    *roleBuffer = buffer;
    return kResultSuccess;
}

ResultCode applyBuffers(TransformConfig& a, const TransformConfig& c) {
    a.bufferCount = orDefault<uint64_t>(c.bufferCount, 1);
    a.convolution = c.convolution;
    ResultCode r = checkSizes(a.bufferCount, c.bufferSizes, kResultZeroBufferSize);
    if (r != kResultSuccess) return r;
    // Sizes and buffer handles are taken as pointers, not copied, so the caller's arrays must stay
    // valid while the application uses them.
    a.bufferSizes = c.bufferSizes;
    a.buffer = c.buffer;

    a.callerTempBuffer = c.callerTempBuffer;
    if (c.callerTempBuffer) {
        a.tempBufferCount = orDefault<uint64_t>(c.tempBufferCount, 1);
        if ((r = checkSizes(a.tempBufferCount, c.tempBufferSizes, kResultZeroTempBufferSize)) != kResultSuccess)
            return r;
        a.tempBufferSizes = c.tempBufferSizes;
        a.tempBuffer = c.tempBuffer;
    } else {
        a.tempBufferCount = 1;
        // No caller array describes this buffer, so its one size slot is allocated here. It starts
        // at zero, as the size is not known before planning.
        a.tempBufferSizes = static_cast<uint64_t*>(calloc(1, sizeof(uint64_t)));
        if (a.tempBufferSizes == nullptr) return kResultAllocationFailed;
    }

    // The main buffer's fields must be filled by now, because a role without a separate buffer
    // takes its count, sizes and handle from them.
    r = applySeparateBuffer(c.separateInputBuffer, c.inputBufferCount, c.inputBufferSizes, c.inputBuffer, a,
                            kResultZeroInputBufferSize, &a.inputBufferCount, &a.inputBufferSizes, &a.inputBuffer);
    if (r != kResultSuccess) return r;
    r = applySeparateBuffer(c.separateOutputBuffer, c.outputBufferCount, c.outputBufferSizes, c.outputBuffer, a,
                            kResultZeroOutputBufferSize, &a.outputBufferCount, &a.outputBufferSizes, &a.outputBuffer);
    if (r != kResultSuccess) return r;
    // Kernel buffers are looked at only for a convolution; otherwise the caller's kernel count and
    // sizes are not even checked.
    if (c.convolution) {
        a.kernelBufferCount = orDefault<uint64_t>(c.kernelBufferCount, 1);
        if ((r = checkSizes(a.kernelBufferCount, c.kernelBufferSizes, kResultZeroKernelBufferSize)) !=
            kResultSuccess)
            return r;
        a.kernelBufferSizes = c.kernelBufferSizes;
        a.kernelBuffer = c.kernelBuffer;
    }
    return kResultSuccess;
}

void copyOffsets(TransformConfig& a, const TransformConfig& c) {
    a.bufferOffset = c.bufferOffset;
    a.tempBufferOffset = c.tempBufferOffset;
    a.inputBufferOffset = c.inputBufferOffset;
    a.outputBufferOffset = c.outputBufferOffset;
    a.kernelBufferOffset = c.kernelBufferOffset;
    a.offsetsAtDispatch = c.offsetsAtDispatch;
}

// Scalars held by the largest of `count` buffers of `sizes`, counting the
// leading offset as part of the addressed range.
uint64_t largestBufferScalars(const uint64_t* sizes, uint64_t count, uint64_t offset, uint64_t scalarBytes) {
    // Sizes are optional, so a missing array adds nothing to the estimate and the decision rests
    // on the described shape and the other buffers.
    if (sizes == nullptr) return 0;
    uint64_t largest = 0;
    for (uint64_t i = 0; i < count; i++)
        if (sizes[i] > largest) largest = sizes[i];
    // The saturating sum stays at the maximum instead of wrapping to a small number that would
    // hide a large range. With 4-byte scalars, 16 GiB and no offset come to 2^32 scalars.
    return saturatingAdd(largest, offset) / scalarBytes;
}

// Scalars of the main data as the configuration describes it: all four axes
// (the first one padded for real-to-complex), the batch and the components.
uint64_t estimatedDataScalars(const TransformConfig& a, const TransformConfig& c) {
    // Counts scalars, not complex values: a length of 1024 gives 1026 for real-to-complex and 2048
    // otherwise.
    uint64_t scalars = c.realToComplex ? a.axisLength[0] + 2 : 2 * a.axisLength[0];
    for (int k = 1; k < 4; k++) scalars = saturatingMul(scalars, a.axisLength[k]);
    // Batch and component counts come from the caller's record with their defaults applied on the
    // spot, because applyBatchAndConvolution has not yet merged them into the application.
    uint64_t components = orDefault<uint64_t>(c.componentCount, 1);
    if (c.convolution && c.convolutionComponents > components) components = c.convolutionComponents;
    scalars = saturatingMul(scalars, orDefault<uint64_t>(c.batchCount, 1));
    scalars = saturatingMul(scalars, components);
    if (c.convolution) scalars = saturatingMul(scalars, orDefault<uint64_t>(c.kernelCount, 1));
    return scalars;
}

// 32-bit indices cover 2^32 scalars of one buffer. The decision counts the
// scalars of the largest buffer given (offset included) and of the data the
// shape describes; the planned temporary buffer (Bluestein padding) is
// checked again once the axes are planned (refineWideIndexing).
void decideWideIndexing(TransformConfig& a, const TransformConfig& c) {
    // Buffer sizes are in bytes of the storage type, so they are divided by the storage scalar and
    // not by the type used for computing.
    uint64_t scalarBytes = storageScalarBytes(a);
    uint64_t largest = estimatedDataScalars(a, c);
    uint64_t candidates[] = {
        largestBufferScalars(a.bufferSizes, a.bufferCount, a.bufferOffset, scalarBytes),
        largestBufferScalars(a.inputBufferSizes, a.inputBufferCount, a.inputBufferOffset, scalarBytes),
        largestBufferScalars(a.outputBufferSizes, a.outputBufferCount, a.outputBufferOffset, scalarBytes),
        largestBufferScalars(a.kernelBufferSizes, a.kernelBufferCount, a.kernelBufferOffset, scalarBytes),
        a.callerTempBuffer
            ? largestBufferScalars(a.tempBufferSizes, a.tempBufferCount, a.tempBufferOffset, scalarBytes)
            : 0,
    };
    for (uint64_t v : candidates)
        if (v > largest) largest = v;
    // The caller can force wide indices on but cannot force them off when the data needs them.
    a.wideIndexing = c.wideIndexing != 0 || largest >= config::kWideIndexingScalars;
}

ResultCode applyGroupAndCoalescing(TransformConfig& a, const TransformConfig& c) {
    a.maxWorkGroupSize = orDefault(c.maxWorkGroupSize, a.maxWorkGroupSize);
    // One coalesced access must hold at least one complex value of the compute type. Zero skips
    // the test and keeps the vendor's default.
    if (c.coalescingBytes != 0 && c.coalescingBytes < computeComplexBytes(a)) return kResultCoalescingTooSmall;
    a.coalescingBytes = orDefault(c.coalescingBytes, a.coalescingBytes);
    a.targetGroupThreads = orDefault(c.targetGroupThreads, config::kDefaultTargetGroupThreads);
    a.sharedBankCount = orDefault(c.sharedBankCount, config::kDefaultSharedBankCount);
    a.inverseToInputBuffer = c.inverseToInputBuffer;
    return kResultSuccess;
}

// The general table mode is settled first, then the four-step mode, which follows it unless the
// caller chose one. A positive four-step choice also switches the general mode to 1, even if the
// caller had passed -1 for it.
void applyTwiddleModes(TransformConfig& a, const TransformConfig& c) {
    a.twiddleTableMode = orDefault(c.twiddleTableMode, a.twiddleTableMode);
    if (c.twiddleTable4Step != 0) {
        a.twiddleTable4Step = c.twiddleTable4Step;
        if (c.twiddleTable4Step > 0) a.twiddleTableMode = 1;
    } else {
        a.twiddleTable4Step = a.twiddleTableMode;
    }
    if (a.twiddleTableMode == -1) a.twiddleTable4Step = -1;
    // Taken before the double-double branch replaces the three-kernel threshold, so the two-kernel
    // threshold keeps the vendor's value there.
    a.twoKernelThreshold = a.threeKernelThreshold;
    // Double-double always uses tables: this overrides both twiddle choices of the caller, so it
    // has to come last.
    if (doubleDouble(a)) {
        a.twiddleTable4Step = 1;
        a.twiddleTableMode = 1;
        a.threeKernelThreshold = config::kThreeKernelThresholdDoubleDouble;
    }
}

void applyRaderBounds(TransformConfig& a, const TransformConfig& c) {
    a.paddingMaxPrime = c.paddingMaxPrime;
    a.forcedPaddedLength = c.forcedPaddedLength;
    bool amd = a.vendorId == kVendorIdAmd;
    if (doubleDouble(a)) {
        // In double-double the caller's firstRaderPrime is not consulted, whereas the multiply
        // bound set next is only a default that the caller can still replace below.
        a.firstRaderPrime = config::kFirstRaderPrimeDoubleDouble;
        a.raderMultiplyBound = config::kRaderMultiplyBoundDoubleDouble;
    } else {
        // No prime lies below 1 or below 2: the same bound, and the planner's
        // prime scans start at it, so 1 becomes 2.
        a.firstRaderPrime = std::max<uint64_t>(orDefault(c.firstRaderPrime, config::kFirstRaderPrime), 2);
        a.raderMultiplyBound = vendorRow(a.vendorId).raderMultiplyBound;
    }
    a.raderMultiplyBound = orDefault(c.raderMultiplyBound, a.raderMultiplyBound);
    uint64_t fftLower = config::kRaderFftLowerBound;
    // The double-double test comes first, so it decides when a plain double flag is set as well.
    // Devices of other vendors keep the common bound.
    if (amd && doubleDouble(a))
        fftLower = config::kRaderFftLowerBoundAmdDoubleDouble;
    else if (amd && (a.precisionDouble || a.precisionDoubleCompute))
        fftLower = config::kRaderFftLowerBoundAmdDouble;
    a.raderFftLowerBound = orDefault(c.raderFftLowerBound, fftLower);
    a.raderUpperBound = orDefault(c.raderUpperBound, config::kRaderUpperBound);
}

void applyKind(TransformConfig& a, const TransformConfig& c) {
    a.realToComplex = c.realToComplex;
    a.cosineTransformType = c.cosineTransformType;
    a.sineTransformType = c.sineTransformType;
    a.noEvenLengthSplit = c.noEvenLengthSplit;
    // Giving up the even-length split also gives up two-for-one packing, whatever the caller set
    // for the latter.
    a.noTwoForOnePacking = c.noTwoForOnePacking != 0 || c.noEvenLengthSplit != 0;
    a.normalizeInverse = c.normalizeInverse;
    a.forwardOnly = c.forwardOnly;
    a.inverseOnly = c.inverseOnly;
    a.keepUploadOrder = c.keepUploadOrder;
    // Only a first answer: a kernel application or a convolution clears it later, and
    // applyGeneratorSettings finally lets a non-zero caller value win.
    a.reorderUploads = c.keepUploadOrder == 0;
    a.zeroPadMode = c.zeroPadMode;
    for (uint64_t k = 0; k < a.dimensionCount; k++) {
        // The start and end of a padded range are copied only for axes that are switched on, so
        // values left in the others have no effect.
        if (!c.zeroPadAxis[k]) continue;
        a.zeroPadAxis[k] = c.zeroPadAxis[k];
        a.zeroPadStart[k] = c.zeroPadStart[k];
        a.zeroPadEnd[k] = c.zeroPadEnd[k];
    }
}

// Has to run after the caller's multiplier settings are merged, since it is meant to override
// them.
void forceSingleMultiplier(TransformConfig& a) {
    a.registerMultiplierLimit = 1;
    a.multiplierForNonPow2 = 0;
    a.multiplierLimitMultiUpload = 1;
}

void applyMultiplierAndLocalMemory(TransformConfig& a, const TransformConfig& c) {
    a.registerMultiplierLimit = orDefault(c.registerMultiplierLimit, a.registerMultiplierLimit);
    a.multiplierForNonPow2 = orDefault(c.multiplierForNonPow2, a.multiplierForNonPow2);
    a.multiplierLimitMultiUpload = orDefault(c.multiplierLimitMultiUpload, a.multiplierLimitMultiUpload);
    // Reads the transform kind from the application's record, so applyKind must come before this
    // step.
    if (a.realToComplex || cosineOrSine(a)) forceSingleMultiplier(a);
    if (cosineOrSine(a) && a.localMemorySize > config::kCosineLocalMemoryCap)
        a.localMemorySize = config::kCosineLocalMemoryCap;
    // A caller's size comes last and so beats both the vendor's reserve and the cosine cap. The
    // power of two is then derived from the final size: 49152 bytes give 32768.
    a.localMemorySize = orDefault(c.localMemorySize, a.localMemorySize);
    a.localMemoryPow2 = largestPowerOfTwoAtMost(a.localMemorySize);
}

void applyBatchAndConvolution(TransformConfig& a, const TransformConfig& c) {
    a.componentCount = orDefault<uint64_t>(c.componentCount, 1);
    a.batchCount = orDefault<uint64_t>(c.batchCount, 1);
    // Outside a convolution these stay at 1 even if the caller filled in other counts, so code
    // that multiplies by them needs no extra test.
    a.convolutionComponents = 1;
    a.kernelCount = 1;
    if (c.kernelAppFlag) {
        a.kernelAppFlag = c.kernelAppFlag;
        a.reorderUploads = 0;
        forceSingleMultiplier(a);
    }
    if (c.convolution) {
        a.convolutionComponents = orDefault<uint64_t>(c.convolutionComponents, 1);
        a.kernelCount = orDefault<uint64_t>(c.kernelCount, 1);
        a.convolutionConjugate = c.convolutionConjugate;
        a.normalizeConvolution = c.normalizeConvolution;
        a.kernelSymmetric = c.kernelSymmetric;
        a.reorderUploads = 0;
        forceSingleMultiplier(a);
        // Two or more convolution components replace the ordinary component count, so 1 and 3
        // become 3. With a single one the caller's component count stands.
        if (a.convolutionComponents >= 2) a.componentCount = a.convolutionComponents;
    }
}

// An axis of length 1 is not transformed, except axis 0 of a real-to-complex
// transform; a convolution keeps exactly the caller's choice and may not
// drop its outer or inner axes.
ResultCode applyOmittedAxes(TransformApp* app, const TransformConfig& c) {
    TransformConfig& a = app->configuration;
    for (int k = 0; k < 4; k++) {
        a.omitAxis[k] = c.omitAxis[k] != 0;
        bool keepAxis = k == 0 && a.realToComplex;
        // For lengths 64, 1, 16 in three dimensions this drops axis 1, yet the range found below
        // still runs from 0 to 2. Code walking from firstAxis to lastAxis must therefore test
        // omitAxis for the axes between.
        if (!a.convolution && !keepAxis && a.axisLength[k] == 1) a.omitAxis[k] = 1;
    }
    // Signed, because last goes down to -1 when all axes are omitted; the casts to unsigned happen
    // only after that case has returned.
    int64_t dims = static_cast<int64_t>(a.dimensionCount);
    int64_t last = dims - 1;
    while (last >= 0 && a.omitAxis[last]) {
        if (a.convolution) return kResultNothingToTransform;
        last--;
    }
    int64_t first = 0;
    while (first < dims && a.omitAxis[first]) {
        // A real-to-complex transform needs axis 0 for its real data, so the caller may not omit
        // it.
        if (a.convolution || (first == 0 && a.realToComplex)) return kResultNothingToTransform;
        first++;
    }
    if (last < first) return kResultNothingToTransform;
    app->firstAxis = static_cast<uint64_t>(first);
    app->lastAxis = static_cast<uint64_t>(last);
    return kResultSuccess;
}

// Runs after the steps that derive thresholds, Rader tables and upload order, so a non-zero caller
// value has the last word, even over the reorderUploads = 0 set for convolutions.
void applyGeneratorSettings(TransformConfig& a, const TransformConfig& c) {
    a.reorderUploads = orDefault(c.reorderUploads, a.reorderUploads);
    a.codeBufferBytes = orDefault(c.codeBufferBytes, config::kDefaultCodeBufferBytes);
    a.fragmentBufferBytes = orDefault(c.fragmentBufferBytes, config::kDefaultFragmentBufferBytes);
    a.raderForcesTables = orDefault(c.raderForcesTables, a.raderForcesTables);
    a.halveFullGroups = c.halveFullGroups;
    a.twoKernelThreshold = orDefault(c.twoKernelThreshold, a.twoKernelThreshold);
    a.threeKernelThreshold = orDefault(c.threeKernelThreshold, a.threeKernelThreshold);
    a.stridedGroupDivisor = cosineOrSine(a) ? -1 : 0;
    a.stridedGroupDivisor = orDefault(c.stridedGroupDivisor, a.stridedGroupDivisor);
    for (int k = 0; k < 4; k++) a.transformsPerGroup[k] = c.transformsPerGroup[k];
    a.printKernelSource = c.printKernelSource;
    a.printBufferRoles = c.printBufferRoles;
    a.noContiguousAxis = c.noContiguousAxis;
    a.imageData = c.imageData;
    a.imageSize = c.imageSize;
    a.saveImage = c.saveImage;
}

// Loading and saving exclude each other, and loading needs both data and a size. The flag is
// stored only after these checks pass.
ResultCode applyImageRequest(TransformApp* app, const TransformConfig& c) {
    TransformConfig& a = app->configuration;
    if (!c.loadImage) return kResultSuccess;
    if (c.saveImage) return kResultSaveAndLoadImage;
    if (c.imageData == nullptr) return kResultNoImageData;
    if (c.imageSize == 0) return kResultNoImageSize;
    a.loadImage = c.loadImage;
    return kResultSuccess;
}

ResultCode configure(TransformApp* app, const TransformConfig& c, const DeviceFacts* givenFacts) {
    TransformConfig& a = app->configuration;
    // Precision goes first because the vendor table, the device row, the scalar sizes and the
    // coalescing check all read it from the application's record.
    copyPrecision(a, c);
    ResultCode r = copyCallerPaddingTable(a, c);
    if (r != kResultSuccess) return r;
    if (c.deviceRef == nullptr) return kResultNoDevice;
    if (c.contextRef == nullptr) return kResultNoContext;
    a.deviceRef = c.deviceRef;
    a.contextRef = c.contextRef;
    // Lives in this function, so givenFacts may point to it only until configure returns.
    DeviceFacts queried;
    if (givenFacts == nullptr) {
        if ((r = queryDeviceFacts(*c.deviceRef, &queried)) != kResultSuccess) return r;
        givenFacts = &queried;
    }
    applyVendorTable(a, *givenFacts);
    applyDeviceTypeRow(a, c, *givenFacts);
    if (a.callerPaddingRows == 0 && (r = buildPaddingTable(app)) != kResultSuccess) return r;
    if ((r = applyShapeAndStrides(a, c)) != kResultSuccess) return r;
    if ((r = applyBuffers(a, c)) != kResultSuccess) return r;
    // Offsets must be in place before decideWideIndexing, which counts them as part of each
    // buffer's range.
    copyOffsets(a, c);
    decideWideIndexing(a, c);
    if ((r = applyGroupAndCoalescing(a, c)) != kResultSuccess) return r;
    applyTwiddleModes(a, c);
    applyRaderBounds(a, c);
    applyKind(a, c);
    applyMultiplierAndLocalMemory(a, c);
    applyBatchAndConvolution(a, c);
    // The caller's own local memory size is passed separately, because the record now holds the
    // merged value and no longer tells who chose it.
    if ((r = checkConfiguredExtents(a, c.localMemorySize, *givenFacts)) != kResultSuccess) return r;
    if ((r = applyOmittedAxes(app, c)) != kResultSuccess) return r;
    applyGeneratorSettings(a, c);
    if ((r = applyImageRequest(app, c)) != kResultSuccess) return r;
    a.multiplierLimitMultiUpload = 1;
    // Computed once the settings are merged, and before an image is opened; a setting changed
    // after this point would not be reflected in it.
    app->imageFingerprint = imageFingerprint(app, givenFacts);
    if (a.loadImage) return openImageForLoading(app);
    return kResultSuccess;
}

}  // namespace

// Second look once the axes are planned, when padded lengths and the temporary buffer size are
// known. It can only switch wide indexing on, and returns at once if it already is.
void refineWideIndexing(TransformApp* app, const DirectionPlan* plan) {
    TransformConfig& a = app->configuration;
    if (a.wideIndexing) return;
    // The temporary buffer holds compute-type complex values.
    uint64_t tempScalars = a.tempBufferSizes != nullptr ? a.tempBufferSizes[0] / (computeComplexBytes(a) / 2) : 0;
    uint64_t batch = a.batchCount > app->foldedBatch ? a.batchCount : app->foldedBatch;
    uint64_t largest = tempScalars;
    for (uint64_t axis = 0; axis < a.dimensionCount; axis++) {
        // Starts at 2 for the two scalars of a complex value: planned sizes of 65536 by 32768 give
        // 2^32 scalars. Each axis is counted separately, since padding can make its sizes differ,
        // and the largest count decides.
        uint64_t scalars = 2;
        for (int k = 0; k < 4; k++) scalars = saturatingMul(scalars, plan->axisSizes[axis][k]);
        scalars = saturatingMul(saturatingMul(scalars, batch), a.componentCount);
        scalars = saturatingMul(scalars, a.kernelCount);
        if (scalars > largest) largest = scalars;
    }
    if (largest >= config::kWideIndexingScalars) a.wideIndexing = 1;
}

ResultCode applyConfigurationWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts) {
    ResultCode r = configure(app, config, facts);
    // Cleaning up here lets configure return from any check without undoing its earlier steps.
    // After an error the caller must treat the application as destroyed.
    if (r != kResultSuccess) destroyTransformApp(app);
    return r;
}

ResultCode applyConfiguration(TransformApp* app, const TransformConfig& config) {
    // Null facts make configure query the device itself.
    return applyConfigurationWithFacts(app, config, nullptr);
}

}  // namespace spekt::internal
