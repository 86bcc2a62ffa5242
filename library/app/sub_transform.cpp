/*
 * Runs one-dimensional transforms of the library on a parent application's context and device. A
 * caller builds a configuration with subTransformConfig, opens it, then writes, runs and reads
 * through the sub-transform's own queue, and closes it. The application inside keeps pointers to
 * handles in the SubTransform, so runs redirect it by changing those handles.
 */
#include "app/sub_transform.h"

#include <cstring>

#include "app/app_lifecycle.h"
#include "core/element_sizes.h"

namespace spekt::internal {


namespace {

// Primes at or above this bound are not handled by Rader's algorithm in a
// sub-application: its lengths have no larger prime factors.
constexpr uint64_t kNoRaderBound = 17;

// A parent without a context reference yields null, which then goes to the OpenCL create calls.
cl_context contextOf(const TransformApp* parent) {
    return parent->configuration.contextRef ? *parent->configuration.contextRef : nullptr;
}

cl_device_id deviceOf(const TransformApp* parent) {
    return parent->configuration.deviceRef ? *parent->configuration.deviceRef : nullptr;
}

}  // namespace

TransformConfig subTransformConfig(const TransformApp* parent, uint64_t length) {
    const TransformConfig& c = parent->configuration;
    TransformConfig sub{};
    sub.dimensionCount = 1;
    sub.axisLength[0] = length;
    sub.axisLength[1] = sub.axisLength[2] = sub.axisLength[3] = 1;
    sub.deviceRef = c.deviceRef;
    sub.contextRef = c.contextRef;
    // Double-double is tested first and wins when both kinds are set. A parent that stores single
    // but computes in double gets a plain double sub-transform.
    if (c.precisionDoubleDouble || c.precisionDoubleDoubleCompute) sub.precisionDoubleDouble = 1;
    else if (c.precisionDouble || c.precisionDoubleCompute) sub.precisionDouble = 1;
    sub.twiddleTableMode = 1;
    sub.firstRaderPrime = sub.raderMultiplyBound = sub.raderFftLowerBound = sub.raderUpperBound = kNoRaderBound;
    return sub;
}

ResultCode openSubTransform(const TransformApp* parent, TransformConfig config, const AxisSplit* split,
                            SubTransform* sub) {
    // Clearing everything first lets closeSubTransform run after a failure at any later step,
    // since null handles are skipped.
    memset(sub, 0, sizeof(*sub));
    sub->bytes = config.axisLength[0] * computeComplexBytes(config);
    sub->sizes[0] = sub->sizes[1] = sub->bytes;
    cl_int err = CL_SUCCESS;
    sub->queue = clCreateCommandQueue(contextOf(parent), deviceOf(parent), 0, &err);
    if (err != CL_SUCCESS || sub->queue == nullptr) {
        sub->queue = nullptr;
        return kResultCreateQueueFailed;
    }
    // A buffer named by the caller is only borrowed: ownsBuffer stays 0 and closing leaves it
    // alone.
    if (config.buffer != nullptr) {
        sub->buffer = *config.buffer;
    } else {
        sub->buffer = clCreateBuffer(contextOf(parent), CL_MEM_READ_WRITE, sub->bytes, nullptr, &err);
        if (err != CL_SUCCESS || sub->buffer == nullptr) {
            sub->buffer = nullptr;
            closeSubTransform(sub);
            return kResultCreateBufferFailed;
        }
        sub->ownsBuffer = 1;
    }
    sub->target = sub->buffer;
    sub->source = config.inputBuffer != nullptr ? *config.inputBuffer : sub->buffer;
    // These pointers lead into *sub, so the structure must not be moved or copied while the
    // application is open. config is a by-value copy, so the caller's own pointers are unaffected.
    config.buffer = &sub->target;
    config.bufferSizes = &sub->sizes[0];
    if (config.separateInputBuffer) {
        config.inputBuffer = &sub->source;
        config.inputBufferSizes = &sub->sizes[1];
    }
    ResultCode r = split != nullptr ? createTransformAppWithSplit(&sub->app, config, nullptr, *split)
                                    : createTransformApp(&sub->app, config);
    if (r != kResultSuccess) closeSubTransform(sub);
    return r;
}

ResultCode writeSubBuffer(SubTransform* sub, cl_mem buffer, const void* host) {
    // The blocking call means the host memory may be reused as soon as this returns.
    cl_int err = clEnqueueWriteBuffer(sub->queue, buffer, CL_TRUE, 0, sub->bytes, host, 0, nullptr, nullptr);
    return err == CL_SUCCESS ? kResultSuccess : kResultTransferFailed;
}

ResultCode readSubBuffer(SubTransform* sub, cl_mem buffer, void* host) {
    cl_int err = clEnqueueReadBuffer(sub->queue, buffer, CL_TRUE, 0, sub->bytes, host, 0, nullptr, nullptr);
    return err == CL_SUCCESS ? kResultSuccess : kResultTransferFailed;
}

ResultCode runSubTransform(SubTransform* sub, int direction, cl_mem input, cl_mem output) {
    // Both handles must be set before the dispatch, because the kernels read them at launch.
    sub->target = output;
    sub->source = input != nullptr ? input : output;
    DispatchArgs args{};
    args.queue = &sub->queue;
    args.buffer = &sub->target;
    // Without a separate input buffer only the output handle is passed, and the transform runs in
    // place on it.
    if (sub->app.configuration.separateInputBuffer) args.inputBuffer = &sub->source;
    ResultCode r = dispatchTransform(&sub->app, direction, &args);
    if (r != kResultSuccess) return r;
    return clFinish(sub->queue) == CL_SUCCESS ? kResultSuccess : kResultFinishFailed;
}

// The application goes first, while its queue and buffer still exist. A handle is cleared once its
// release succeeds.
void closeSubTransform(SubTransform* sub) {
    destroyTransformApp(&sub->app);
    if (sub->ownsBuffer && sub->buffer != nullptr && clReleaseMemObject(sub->buffer) == CL_SUCCESS)
        sub->buffer = nullptr;
    if (sub->queue != nullptr && clReleaseCommandQueue(sub->queue) == CL_SUCCESS) sub->queue = nullptr;
    sub->ownsBuffer = 0;
}

}  // namespace spekt::internal
