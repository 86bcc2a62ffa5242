// Dispatch in an asynchronous pipeline: the first kernel waits for the caller's event wait
// list, the dispatch hands back an event of its last kernel, and a dispatch on another queue
// that waits on that event sees the finished data, without clFinish anywhere.
#include <gtest/gtest.h>

#include <cstdint>

#include "device_app_fixture.h"
#include "device_harness.h"
#include "enqueue_recorder.h"

namespace {

cl_int executionStatus(cl_event event) {
    cl_int status = -1;
    clGetEventInfo(event, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof(status), &status, nullptr);
    return status;
}

// Owns the OpenCL objects a test makes; each may stay null.
struct Pipeline {
    cl_command_queue otherQueue = nullptr;
    cl_event gate = nullptr;
    cl_event forwardDone = nullptr;
    cl_event inverseDone = nullptr;
    ~Pipeline() {
        for (cl_event e : {gate, forwardDone, inverseDone})
            if (e != nullptr) clReleaseEvent(e);
        if (otherQueue != nullptr) clReleaseCommandQueue(otherQueue);
    }
};

// A dispatch on `queue` after the one event `after`, handing back `done`.
DispatchArgs chainedArgs(cl_command_queue* queue, const cl_event* after, cl_event* done) {
    DispatchArgs args{};
    args.queue = queue;
    args.eventWaitCount = 1;
    args.eventWaitList = after;
    args.event = done;
    return args;
}

class DispatchEvents : public DeviceAppTest {};

// Out of place, so the inverse reads what the forward wrote: run in the wrong order, it would
// transform the still zero spectrum buffer.
TEST_F(DispatchEvents, SecondDispatchOnAnotherQueueWaitsForTheFirstOnesEvent) {
    const DeviceSystem s{2, {16, 12}, 1, Storage::Single};
    uint64_t n = systemElements(s);
    DeviceBuffer work, signal, spectrum, back;
    ASSERT_TRUE(work.create(context, n * 8, s.storage) && signal.create(context, n * 8, s.storage) &&
                spectrum.create(context, n * 8, s.storage) && back.create(context, n * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &work);
    c.separateInputBuffer = 1;
    c.separateOutputBuffer = 1;
    c.inputBuffer = &signal.mem;
    c.outputBuffer = &spectrum.mem;
    c.normalizeInverse = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    std::vector<Complex> x = randomSignal(n, 31);
    ASSERT_TRUE(signal.write(queue, x) && spectrum.fill(queue, 0) && back.fill(queue, 0));

    Pipeline p;
    cl_int status = CL_SUCCESS;
    p.otherQueue = clCreateCommandQueue(context, device, 0, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    p.gate = clCreateUserEvent(context, &status);
    ASSERT_EQ(status, CL_SUCCESS);

    DispatchArgs forwardArgs = chainedArgs(&queue, &p.gate, &p.forwardDone);
    ASSERT_EQ(dispatchTransform(&app, kForward, &forwardArgs), kResultSuccess);
    ASSERT_NE(p.forwardDone, nullptr);
    EXPECT_GT(executionStatus(p.forwardDone), CL_RUNNING) << "queued behind the closed gate";

    DispatchArgs inverseArgs = chainedArgs(&p.otherQueue, &p.forwardDone, &p.inverseDone);
    inverseArgs.inputBuffer = &spectrum.mem;
    inverseArgs.outputBuffer = &back.mem;
    ASSERT_EQ(dispatchTransform(&app, kInverse, &inverseArgs), kResultSuccess);
    ASSERT_NE(p.inverseDone, nullptr);
    EXPECT_GT(executionStatus(p.inverseDone), CL_RUNNING) << "queued behind the forward transform";

    ASSERT_EQ(clSetUserEventStatus(p.gate, CL_COMPLETE), CL_SUCCESS);
    ASSERT_EQ(clWaitForEvents(1, &p.inverseDone), CL_SUCCESS);
    EXPECT_EQ(executionStatus(p.forwardDone), CL_COMPLETE);
    double bound = transformErrorBound(s);
    EXPECT_LE(relativeL2(spectrum.read(p.otherQueue, n), fftwReference(s, x, -1)), bound);
    EXPECT_LE(relativeL2(back.read(p.otherQueue, n), x), bound);
}

// The library's side, call by call: the first kernel enqueued gets the caller's wait list, the
// others none (the queue orders them), and the caller receives the last kernel's event.
TEST_F(DispatchEvents, FirstKernelWaitsAndTheLastKernelsEventIsReturned) {
    const DeviceSystem s{2, {16, 12}, 1, Storage::Single};  // a kernel per axis at least
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(s) * 8, s.storage));
    ASSERT_EQ(createTransformApp(&app, baseConfig(s, &device, &context, &buffer)), kResultSuccess);
    Pipeline p;
    cl_int status = CL_SUCCESS;
    p.gate = clCreateUserEvent(context, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    ASSERT_EQ(clSetUserEventStatus(p.gate, CL_COMPLETE), CL_SUCCESS);

    DispatchArgs args = chainedArgs(&queue, &p.gate, &p.forwardDone);
    startRecordingEnqueues();
    ASSERT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess);
    std::vector<RecordedEnqueue> calls = recordedEnqueues();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].waitCount, 1u);
    EXPECT_EQ(calls[0].waitList, &p.gate);
    for (size_t i = 1; i < calls.size(); i++) {
        EXPECT_EQ(calls[i].waitCount, 0u) << "kernel " << i;
        EXPECT_EQ(calls[i].waitList, nullptr) << "kernel " << i;
    }
    EXPECT_NE(p.forwardDone, nullptr);
    EXPECT_EQ(p.forwardDone, calls.back().event);
    EXPECT_EQ(clWaitForEvents(1, &p.forwardDone), CL_SUCCESS);

    // Without a wait list and without an event asked for, the kernels get neither.
    DispatchArgs plain{};
    plain.queue = &queue;
    startRecordingEnqueues();
    ASSERT_EQ(dispatchTransform(&app, kInverse, &plain), kResultSuccess);
    for (const RecordedEnqueue& call : recordedEnqueues()) {
        EXPECT_EQ(call.waitCount, 0u);
        EXPECT_EQ(call.event, nullptr);
    }
    clFinish(queue);
}

// A dispatch that fails, at its first enqueue or before it, hands back no event; the caller's
// variable is cleared even when it held something.
TEST_F(DispatchEvents, FailedDispatchGivesNoEvent) {
    const DeviceSystem s{1, {64}, 1, Storage::Single};
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(s) * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.forwardOnly = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    cl_event someEvent = clCreateUserEvent(context, nullptr);
    ASSERT_NE(someEvent, nullptr);
    struct Case {
        const char* what;
        int direction;
        uint64_t count;
        const cl_event* list;
        ResultCode expected;
    };
    const Case cases[] = {
        {"a count without a list", kForward, 1, nullptr, kResultEnqueueKernelFailed},
        {"a list without a count", kForward, 0, &someEvent, kResultEnqueueKernelFailed},
        {"a count above 32 bits", kForward, uint64_t(1) << 32, &someEvent, kResultEnqueueKernelFailed},
        {"the inverse of a forward-only application", kInverse, 0, nullptr, kResultInverseOfForwardOnly},
    };
    for (const Case& k : cases) {
        DispatchArgs args{};
        args.queue = &queue;
        args.eventWaitCount = k.count;
        args.eventWaitList = k.list;
        cl_event out = someEvent;  // the library must overwrite it, never release it
        args.event = &out;
        EXPECT_EQ(dispatchTransform(&app, k.direction, &args), k.expected) << k.what;
        EXPECT_EQ(out, nullptr) << k.what;
    }
    clFinish(queue);
    clReleaseEvent(someEvent);
}

}  // namespace
