// Buffers too small for what the kernels address, and offsets the kernels
// cannot take, handed over at dispatch on the device: every row gives its
// code before a kernel is enqueued, so the buffers the row dispatches stay
// exactly as they were. (Before these checks, such buffers were read and
// written past their ends.) A 64-point single transform: 512 bytes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/dispatch_bounds.h"
#include "device_app_fixture.h"
#include "device_harness.h"

using namespace spekt::internal;

namespace {

const DeviceSystem k64{1, {64}, 1, Storage::Single};
constexpr uint64_t kBytes = 64 * 8;

struct Row {
    const char* name;
    std::function<void(TransformConfig&)> configure;
    uint64_t dispatchedBytes;  // size of the buffer handed over in DispatchArgs
    std::function<void(DispatchArgs&, cl_mem*)> hand;  // puts the buffer (and offsets) into the args
    int direction;
    ResultCode expected;
};

void asMain(DispatchArgs& a, cl_mem* m) { a.buffer = m; }
void asInput(DispatchArgs& a, cl_mem* m) { a.inputBuffer = m; }
std::function<void(DispatchArgs&, cl_mem*)> asMainAt(uint64_t offset) {
    return [offset](DispatchArgs& a, cl_mem* m) {
        a.buffer = m;
        a.bufferOffset = offset;
    };
}
void asOutput(DispatchArgs& a, cl_mem* m) { a.outputBuffer = m; }
void atDispatch(TransformConfig& c) { c.offsetsAtDispatch = 1; }
void nothing(TransformConfig&) {}

const Row kRows[] = {
    {"main buffer of exactly its bytes", nothing, kBytes, asMain, kForward, kResultSuccess},
    {"main buffer of half its bytes", nothing, kBytes / 2, asMain, kForward, kResultBufferTooSmall},
    {"main buffer 8 bytes short", nothing, kBytes - 8, asMain, kForward, kResultBufferTooSmall},
    {"main buffer 8 bytes short, inverse", nothing, kBytes - 8, asMain, kInverse, kResultBufferTooSmall},
    {"configured offset needs room", [](TransformConfig& c) { c.bufferOffset = 64; }, kBytes, asMain, kForward,
     kResultBufferTooSmall},
    {"dispatch offset needs room", atDispatch, kBytes, asMainAt(64), kForward, kResultBufferTooSmall},
    {"dispatch offset with room", atDispatch, kBytes + 64, asMainAt(64), kForward, kResultSuccess},
    {"dispatch offset of half an element", atDispatch, kBytes + 64, asMainAt(4), kForward,
     kResultOffsetNotWholeElements},
    {"dispatch offset without offsetsAtDispatch", nothing, kBytes + 64, asMainAt(64), kForward,
     kResultOffsetNeedsOffsetsAtDispatch},
    {"separate input 8 bytes short", [](TransformConfig& c) { c.separateInputBuffer = 1; }, kBytes - 8, asInput,
     kForward, kResultInputBufferTooSmall},
    {"separate output 8 bytes short", [](TransformConfig& c) { c.separateOutputBuffer = 1; }, kBytes - 8,
     asOutput, kForward, kResultOutputBufferTooSmall},
    {"separate output of exactly its bytes", [](TransformConfig& c) { c.separateOutputBuffer = 1; }, kBytes,
     asOutput, kForward, kResultSuccess},
};

class DispatchBounds : public DeviceAppTest {};

TEST_F(DispatchBounds, EveryBoundBufferHoldsWhatItsKernelsAddress) {
    for (const Row& row : kRows) {
        // The configured buffers are large enough; only the dispatched one varies.
        DeviceBuffer main, dispatched;
        ASSERT_TRUE(main.create(context, kBytes + 64, k64.storage));
        ASSERT_TRUE(dispatched.create(context, row.dispatchedBytes, k64.storage));
        TransformConfig c = baseConfig(k64, &device, &context, &main);
        c.inputBuffer = c.outputBuffer = &main.mem;
        row.configure(c);
        ResultCode created = createTransformApp(&app, c);
        ASSERT_EQ(created, kResultSuccess) << row.name << ": " << resultCodeText(created);
        ASSERT_TRUE(dispatched.fill(queue, 0x5A));
        std::vector<uint8_t> before = dispatched.readBytes(queue);

        DispatchArgs args{};
        args.queue = &queue;
        row.hand(args, &dispatched.mem);
        ResultCode r = dispatchTransform(&app, row.direction, &args);
        clFinish(queue);
        EXPECT_EQ(r, row.expected) << row.name << ": " << resultCodeText(r);
        if (row.expected != kResultSuccess) {
            EXPECT_EQ(dispatched.readBytes(queue), before) << row.name << ": nothing may be enqueued";
        }
        destroyTransformApp(&app);
    }
}

// No kernel of today's supported plans binds a temporary buffer, so one made
// up here does: a planned need of 512 bytes behind the temporary offset.
TEST_F(DispatchBounds, TemporaryBufferHoldsThePlannedBytesBehindItsOffset) {
    DeviceBuffer main;
    ASSERT_TRUE(main.create(context, kBytes, k64.storage));
    TransformConfig c = baseConfig(k64, &device, &context, &main);
    c.offsetsAtDispatch = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    app.forwardPlan->tempBufferBytes = 512;
    struct Case {
        uint64_t bytes, offset;
        ResultCode expected;
    };
    for (Case k : {Case{512, 0, kResultSuccess}, Case{504, 0, kResultTempBufferTooSmall},
                   Case{512, 64, kResultTempBufferTooSmall}, Case{576, 64, kResultSuccess}}) {
        DeviceBuffer temp;
        ASSERT_TRUE(temp.create(context, k.bytes, k64.storage));
        cl_mem* own = app.dispatchTempBuffer;
        app.dispatchTempBuffer = &temp.mem;
        app.configuration.tempBufferOffset = k.offset;
        AxisUpload upload{};
        upload.boundInput = &main.mem;
        upload.boundOutput = &temp.mem;
        ScheduledKernel kernel{app.forwardPlan, &upload, 0, 0, KernelChain::First, 0, 0};
        EXPECT_EQ(checkBoundBufferSizes(&app, &kernel, 1), k.expected) << k.bytes << " bytes at " << k.offset;
        app.dispatchTempBuffer = own;
    }
}

}  // namespace
