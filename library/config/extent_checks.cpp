#include "config/extent_checks.h"

#include <algorithm>

#include "config/buffer_layout.h"
#include "config/config_constants.h"
#include "core/element_sizes.h"
#include "core/plan_limits.h"
#include "core/integer_math.h"

namespace spekt::internal {


namespace {

const DataBuffer kDataBuffers[] = {DataBuffer::Main, DataBuffer::Input, DataBuffer::Output, DataBuffer::Kernel};

// Every division of the planner by the local memory's element or
// transaction capacity needs at least one of them.
ResultCode checkCapacityValues(const TransformConfig& a, uint64_t callerLocalMemory, const DeviceFacts& facts) {
    if (callerLocalMemory > facts.localMemorySize) return kResultLocalMemoryTooLarge;
    uint64_t transaction = std::max(computeComplexBytes(a), a.coalescingBytes);
    if (a.localMemoryPow2 < transaction) return kResultLocalMemoryTooSmall;
    // The multiplier scales every capacity and bounds the multiplier searches.
    if (a.registerMultiplierLimit > config::kMaxRegisterMultiplierLimit) return kResultMultiplierLimitTooLarge;
    return kResultSuccess;
}

// Cosine and sine transforms of type 1 run at about twice the length.
uint64_t transformedLengthBound(const TransformConfig& a, uint64_t length) {
    bool doubled = a.cosineTransformType != 0 || a.sineTransformType != 0;
    return doubled ? saturatingAdd(saturatingMul(length, 2), 2) : length;
}

ResultCode checkShape(const TransformConfig& a) {
    uint64_t longest = largestPlannableLength(a);
    for (uint64_t k = 0; k < a.dimensionCount; k++)
        if (transformedLengthBound(a, a.axisLength[k]) > longest) return kResultShapeTooLarge;
    for (DataBuffer b : kDataBuffers) {
        if (!dataBufferInUse(a, b)) continue;
        if (dataAddressedBytes(a, b) > kMaxAddressedBytes) return kResultShapeTooLarge;
        // A stride counts even where no second element uses it (a length or
        // a batch of 1): the kernels hold it, doubled where they see reals
        // through a complex layout.
        if (dataLargestStride(a, b) > kMaxAddressedBytes / (2 * dataElementBytes(a, b))) return kResultShapeTooLarge;
    }
    return kResultSuccess;
}

const uint64_t* givenSizes(const TransformConfig& a, DataBuffer b) {
    switch (b) {
        case DataBuffer::Input: return a.inputBufferSizes;
        case DataBuffer::Output: return a.outputBufferSizes;
        case DataBuffer::Kernel: return a.kernelBufferSizes;
        case DataBuffer::Main: break;
    }
    return a.bufferSizes;
}

// Counts above one are refused before this, so a size array has one entry.
ResultCode checkGivenSizes(const TransformConfig& a) {
    for (DataBuffer b : kDataBuffers) {
        const uint64_t* sizes = givenSizes(a, b);
        if (!dataBufferInUse(a, b) || sizes == nullptr) continue;
        if (sizes[0] < dataAddressedBytes(a, b)) return dataBufferTooSmallCode(b);
    }
    return kResultSuccess;
}

}  // namespace

ResultCode checkOffsetsWholeElements(const TransformConfig& a) {
    for (DataBuffer b : kDataBuffers)
        if (dataBufferInUse(a, b) && dataBufferOffset(a, b) % dataElementBytes(a, b) != 0)
            return kResultOffsetNotWholeElements;
    // The library's own temporary buffer is addressed at the offset too.
    if (a.tempBufferOffset % tempElementBytes(a) != 0) return kResultOffsetNotWholeElements;
    return kResultSuccess;
}

ResultCode checkConfiguredExtents(const TransformConfig& a, uint64_t callerLocalMemory, const DeviceFacts& facts) {
    ResultCode r = checkCapacityValues(a, callerLocalMemory, facts);
    if (r == kResultSuccess) r = checkShape(a);
    if (r == kResultSuccess) r = checkOffsetsWholeElements(a);
    if (r == kResultSuccess) r = checkGivenSizes(a);
    return r;
}

}  // namespace spekt::internal
