// Records the wait list and the event of every kernel enqueued in this test program: the
// program defines clEnqueueNDRangeKernel itself, which takes the place of the OpenCL library's
// for the library archive linked in, records the call and passes it on.
#pragma once

#include <CL/cl.h>

#include <vector>

struct RecordedEnqueue {
    cl_uint waitCount;
    const cl_event* waitList;
    cl_event event;  // the event the call returned, null when none was asked for
};

// Starts a new record (and keeps recording until the program ends).
void startRecordingEnqueues();
const std::vector<RecordedEnqueue>& recordedEnqueues();
