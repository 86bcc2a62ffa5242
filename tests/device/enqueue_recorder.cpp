/*
 * Forwards each kernel enqueue to the next definition of the OpenCL function and, once
 * startRecordingEnqueues has been called, notes the successful ones in a shared list without
 * locking.
 */
#include "enqueue_recorder.h"

#include <dlfcn.h>

namespace {

std::vector<RecordedEnqueue> gRecord;
bool gRecording = false;

using EnqueueKernel = cl_int (*)(cl_command_queue, cl_kernel, cl_uint, const size_t*, const size_t*, const size_t*,
                                 cl_uint, const cl_event*, cl_event*);

EnqueueKernel openclEnqueue() {
    // RTLD_NEXT skips the definition in this program; a plain lookup could find it again and
    // recurse without end.
    static EnqueueKernel next = reinterpret_cast<EnqueueKernel>(dlsym(RTLD_NEXT, "clEnqueueNDRangeKernel"));
    return next;
}

}  // namespace

void startRecordingEnqueues() {
    gRecord.clear();
    gRecording = true;
}

const std::vector<RecordedEnqueue>& recordedEnqueues() { return gRecord; }

extern "C" cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint dimensions,
                                         const size_t* offset, const size_t* global, const size_t* local,
                                         cl_uint waitCount, const cl_event* waitList, cl_event* event) {
    cl_int status = openclEnqueue()(queue, kernel, dimensions, offset, global, local, waitCount, waitList, event);
    // Recorded after the call, when the event exists. The wait list is kept as a pointer, not
    // copied, so its entries are readable only while the caller's array lives.
    if (gRecording && status == CL_SUCCESS)
        gRecord.push_back({waitCount, waitList, event != nullptr ? *event : nullptr});
    return status;
}
