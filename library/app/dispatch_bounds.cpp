/*
 * Two checks that report the first problem they find as a result code. The offset check compares
 * the DispatchArgs values with the configuration. The size check lists the buffers in use with the
 * bytes each must hold, skips those no scheduled kernel binds, and asks OpenCL for the real size
 * of the rest. It takes its offsets from the configuration and not from DispatchArgs, so offsets
 * taken at dispatch must be stored there first.
 */
#include "app/dispatch_bounds.h"

#include "config/extent_checks.h"

#include <algorithm>

#include "config/buffer_layout.h"
#include "core/integer_math.h"

namespace spekt::internal {


namespace {

// One buffer of the application, what it must hold, and the code that
// names it when it holds less.
struct BufferNeed {
    const cl_mem* buffer;
    uint64_t bytes;
    ResultCode tooSmall;
};

uint64_t planTempBytes(const TransformApp* app) {
    uint64_t bytes = 0;
    // The larger plan decides: needs of 1024 and 4096 give 4096. A direction without a plan adds
    // nothing.
    for (const DirectionPlan* plan : {app->forwardPlan, app->inversePlan})
        if (plan != nullptr) bytes = std::max(bytes, plan->tempBufferBytes);
    return bytes;
}

int bufferNeeds(const TransformApp* app, BufferNeed* needs) {
    const TransformConfig& c = app->configuration;
    const DataBuffer data[] = {DataBuffer::Main, DataBuffer::Input, DataBuffer::Output, DataBuffer::Kernel};
    const cl_mem* buffers[] = {c.buffer, c.inputBuffer, c.outputBuffer, c.kernelBuffer};
    int n = 0;
    for (int i = 0; i < 4; i++)
        if (dataBufferInUse(c, data[i]))
            needs[n++] = {buffers[i], dataAddressedBytes(c, data[i]), dataBufferTooSmallCode(data[i])};
    // A saturated sum stays huge, where a wrapped one could come out small and pass the size
    // check.
    needs[n++] = {app->dispatchTempBuffer, saturatingAdd(c.tempBufferOffset, planTempBytes(app)),
                  kResultTempBufferTooSmall};
    return n;
}

// Compares the addresses of handle slots, not the cl_mem values, so the kernel's bindings must
// point at the same slots that bufferNeeds lists.
bool bindsBuffer(const ScheduledKernel& k, const TransformConfig& c, const cl_mem* buffer) {
    const AxisUpload* u = k.upload;
    if (buffer == u->boundInput || buffer == u->boundOutput) return true;
    return u->state.convolutionHere && buffer == c.kernelBuffer;
}

bool boundByAny(const ScheduledKernel* kernels, int count, const TransformConfig& c, const cl_mem* buffer) {
    for (int i = 0; i < count; i++)
        if (bindsBuffer(kernels[i], c, buffer)) return true;
    return false;
}

ResultCode checkNeed(const BufferNeed& need) {
    size_t bytes = 0;
    if (clGetMemObjectInfo(*need.buffer, CL_MEM_SIZE, sizeof(bytes), &bytes, nullptr) != CL_SUCCESS)
        return kResultBufferSizeUnknown;
    // An exact fit passes: with 4096 bytes needed, 4096 is accepted and 4095 is not.
    return bytes < need.bytes ? need.tooSmall : kResultSuccess;
}

}  // namespace

ResultCode checkDispatchOffsets(const TransformApp* app, const DispatchArgs* args) {
    const TransformConfig& c = app->configuration;
    if (c.offsetsAtDispatch) {
        // Every offset is taken: check them before anything of the dispatch is.
        TransformConfig next = c;
        // The offsets go into a copy, so a refused dispatch leaves the application's configuration
        // as it was.
        next.bufferOffset = args->bufferOffset;
        next.tempBufferOffset = args->tempBufferOffset;
        next.inputBufferOffset = args->inputBufferOffset;
        next.outputBufferOffset = args->outputBufferOffset;
        next.kernelBufferOffset = args->kernelBufferOffset;
        return checkOffsetsWholeElements(next);
    }
    const uint64_t given[] = {args->bufferOffset, args->tempBufferOffset, args->inputBufferOffset,
                              args->outputBufferOffset, args->kernelBufferOffset};
    const uint64_t configured[] = {c.bufferOffset, c.tempBufferOffset, c.inputBufferOffset, c.outputBufferOffset,
                                   c.kernelBufferOffset};
    // With 256 configured, 0 and 256 pass and 128 is refused.
    for (int i = 0; i < 5; i++)
        if (given[i] != 0 && given[i] != configured[i]) return kResultOffsetNeedsOffsetsAtDispatch;
    return kResultSuccess;
}

ResultCode checkBoundBufferSizes(const TransformApp* app, const ScheduledKernel* kernels, int count) {
    // Room for the four data buffers plus the temporary one.
    BufferNeed needs[5];
    int n = bufferNeeds(app, needs);
    for (int i = 0; i < n; i++) {
        const BufferNeed& need = needs[i];
        if (need.buffer == nullptr || *need.buffer == nullptr) continue;
        if (!boundByAny(kernels, count, app->configuration, need.buffer)) continue;
        ResultCode r = checkNeed(need);
        if (r != kResultSuccess) return r;
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
