#include "transfers.h"

namespace {

enum class Direction { ToDevice, ToHost };

cl_int enqueueCopy(cl_command_queue queue, Direction direction, void* host, cl_mem buffer, uint64_t bytes) {
    if (direction == Direction::ToDevice)
        return clEnqueueWriteBuffer(queue, buffer, CL_TRUE, 0, bytes, host, 0, nullptr, nullptr);
    return clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, bytes, host, 0, nullptr, nullptr);
}

// The temporary queue is released even when the copy failed; the copy's code wins then.
ResultCode copyOnOwnQueue(GpuSession* session, Direction direction, void* host, cl_mem* buffer, uint64_t bytes) {
    cl_int err = CL_SUCCESS;
    cl_command_queue queue = clCreateCommandQueue(session->context, session->device, 0, &err);
    if (err != CL_SUCCESS) return kResultCreateQueueFailed;
    ResultCode res = kResultSuccess;
    if (enqueueCopy(queue, direction, host, *buffer, bytes) != CL_SUCCESS) res = kResultTransferFailed;
    if (clReleaseCommandQueue(queue) != CL_SUCCESS && res == kResultSuccess) res = kResultReleaseQueueFailed;
    return res;
}

}  // namespace

ResultCode uploadToBuffer(GpuSession* session, const void* host, cl_mem* buffer, uint64_t bytes) {
    // The write only reads from host; the shared helper takes one pointer type for both ways.
    return copyOnOwnQueue(session, Direction::ToDevice, const_cast<void*>(host), buffer, bytes);
}

ResultCode downloadFromBuffer(GpuSession* session, void* host, cl_mem* buffer, uint64_t bytes) {
    return copyOnOwnQueue(session, Direction::ToHost, host, buffer, bytes);
}
