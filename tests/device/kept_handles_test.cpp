// The application keeps its own retained copies of the caller's handles: a helper may create
// an application, or dispatch it with new buffers, from its own local variables, the caller may
// release its references early, and destroyTransformApp gives back exactly what was retained.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "device_app_fixture.h"
#include "device_harness.h"

namespace {

const DeviceSystem kSystem{2, {16, 10}, 2, Storage::Single};

cl_uint memReferences(cl_mem mem) {
    cl_uint count = 0;
    clGetMemObjectInfo(mem, CL_MEM_REFERENCE_COUNT, sizeof(count), &count, nullptr);
    return count;
}

// A command the driver has finished may still hold its buffers for a moment: PoCL
// lets them go on its own thread, after clFinish has returned. Wait (at most a
// second) for the count to fall to what the caller and the library should hold;
// a reference the library kept too many never falls.
cl_uint settledMemReferences(cl_mem mem, cl_uint expected) {
    cl_uint count = memReferences(mem);
    for (int i = 0; i < 200 && count > expected; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = memReferences(mem);
    }
    return count;
}

cl_uint contextReferences(cl_context context) {
    cl_uint count = 0;
    clGetContextInfo(context, CL_CONTEXT_REFERENCE_COUNT, sizeof(count), &count, nullptr);
    return count;
}

// Overwrites the stack below the caller, where a returned helper's locals lived.
__attribute__((noinline)) void overwriteDeadFrames() {
    volatile unsigned char junk[16384];
    for (size_t i = 0; i < sizeof(junk); i++) junk[i] = 0xA5;
}

struct MadeApp {
    ResultCode result;
    TransformApp app;
};

// Everything the configuration points to is a local of this function, and so is the record,
// which it returns by value.
__attribute__((noinline)) MadeApp createFromLocals(cl_device_id givenDevice, cl_context givenContext,
                                                   cl_mem givenBuffer) {
    cl_device_id device = givenDevice;
    cl_context context = givenContext;
    cl_mem buffer = givenBuffer;
    uint64_t bytes = systemElements(kSystem) * 8;
    TransformConfig c{};
    c.dimensionCount = kSystem.dims;
    c.axisLength[0] = kSystem.lengths[0];
    c.axisLength[1] = kSystem.lengths[1];
    c.batchCount = kSystem.batch;
    c.deviceRef = &device;
    c.contextRef = &context;
    c.buffer = &buffer;
    c.bufferSizes = &bytes;
    MadeApp made{};
    made.result = createTransformApp(&made.app, c);
    return made;
}

// Dispatches with a new buffer given through a local variable, then leaves.
__attribute__((noinline)) ResultCode dispatchWithLocalBuffer(TransformApp* app, cl_command_queue givenQueue,
                                                            cl_mem givenBuffer) {
    cl_command_queue queue = givenQueue;
    cl_mem buffer = givenBuffer;
    DispatchArgs args{};
    args.queue = &queue;
    args.buffer = &buffer;
    return dispatchTransform(app, kForward, &args);
}

class KeptHandles : public DeviceAppTest {
protected:
    ResultCode forward() {
        DispatchArgs args{};
        args.queue = &queue;
        ResultCode r = dispatchTransform(&app, kForward, &args);
        clFinish(queue);
        return r;
    }
    double forwardError(DeviceBuffer* buffer, const std::vector<Complex>& x) {
        return relativeL2(buffer->read(queue, systemElements(kSystem)), fftwReference(kSystem, x, -1));
    }
    const double bound = transformErrorBound(kSystem);
};

TEST_F(KeptHandles, ApplicationCreatedByAHelperFromItsLocals) {
    uint64_t n = systemElements(kSystem);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8, kSystem.storage));
    MadeApp made = createFromLocals(device, context, buffer.mem);
    ASSERT_EQ(made.result, kResultSuccess);
    app = made.app;  // the one copy used and destroyed from here on
    overwriteDeadFrames();
    std::vector<Complex> x = randomSignal(n, 41);
    buffer.write(queue, x);
    ASSERT_EQ(forward(), kResultSuccess);
    EXPECT_LE(forwardError(&buffer, x), bound);
    EXPECT_EQ(*app.configuration.buffer, buffer.mem) << "the configuration shows the caller's handle";
    EXPECT_EQ(*app.configuration.contextRef, context);
    EXPECT_EQ(*app.configuration.deviceRef, device);
}

// DispatchArgs.buffer replaces the application's buffer for later dispatches too, also when it
// pointed to a variable that is gone by then.
TEST_F(KeptHandles, BufferGivenAtDispatchFromALocalStaysBound) {
    uint64_t n = systemElements(kSystem);
    DeviceBuffer first, second;
    ASSERT_TRUE(first.create(context, n * 8, kSystem.storage) && second.create(context, n * 8, kSystem.storage));
    ASSERT_EQ(createTransformApp(&app, baseConfig(kSystem, &device, &context, &first)), kResultSuccess);
    std::vector<Complex> x = randomSignal(n, 42), y = randomSignal(n, 43);
    first.write(queue, x);
    second.write(queue, y);
    ASSERT_EQ(dispatchWithLocalBuffer(&app, queue, second.mem), kResultSuccess);
    clFinish(queue);
    overwriteDeadFrames();
    std::vector<Complex> once = second.read(queue, n);
    ASSERT_EQ(forward(), kResultSuccess);  // no buffer given: the one from the last dispatch
    EXPECT_LE(relativeL2(once, fftwReference(kSystem, y, -1)), bound);
    EXPECT_LE(relativeL2(second.read(queue, n), fftwReference(kSystem, once, -1)), bound);
    EXPECT_EQ(relativeL2(first.read(queue, n), x), 0.0) << "the first buffer is no longer used";
}

TEST_F(KeptHandles, RetainedWhileHeldAndReleasedAtDestroy) {
    uint64_t n = systemElements(kSystem);
    DeviceBuffer first, second;
    ASSERT_TRUE(first.create(context, n * 8, kSystem.storage) && second.create(context, n * 8, kSystem.storage));
    // (Buffers hold references to the context too, so it is counted while they all live.)
    cl_uint contextBefore = contextReferences(context);
    ASSERT_EQ(createTransformApp(&app, baseConfig(kSystem, &device, &context, &first)), kResultSuccess);
    destroyTransformApp(&app);
    EXPECT_EQ(contextReferences(context), contextBefore) << "the context is released at destroy";
    EXPECT_EQ(memReferences(first.mem), 1u);

    ASSERT_EQ(createTransformApp(&app, baseConfig(kSystem, &device, &context, &first)), kResultSuccess);
    EXPECT_EQ(memReferences(first.mem), 2u);

    // The caller lets go of its own reference: the library's keeps the buffer alive.
    std::vector<Complex> x = randomSignal(n, 44);
    first.write(queue, x);
    cl_mem kept = first.mem;
    clReleaseMemObject(first.mem);
    first.mem = nullptr;
    EXPECT_EQ(settledMemReferences(kept, 1u), 1u);
    ASSERT_EQ(forward(), kResultSuccess);
    DeviceBuffer view;  // reads the kept buffer, owning nothing
    view.mem = kept;
    view.storage = kSystem.storage;
    std::vector<Complex> result = view.read(queue, n);
    view.mem = nullptr;
    EXPECT_LE(relativeL2(result, fftwReference(kSystem, x, -1)), bound);

    // A buffer given at dispatch takes the place of the kept one, which is released.
    clRetainMemObject(kept);  // to watch it
    DispatchArgs args{};
    args.queue = &queue;
    args.buffer = &second.mem;
    ASSERT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess);
    clFinish(queue);
    EXPECT_EQ(settledMemReferences(kept, 1u), 1u) << "the replaced buffer is released";
    EXPECT_EQ(settledMemReferences(second.mem, 2u), 2u);
    clReleaseMemObject(kept);

    destroyTransformApp(&app);
    EXPECT_EQ(settledMemReferences(second.mem, 1u), 1u);
}

}  // namespace
