// Dispatch features on the device: twiddle modes, separate buffers, offsets, rebinding, omitted
// axes, direction-only applications, the caller's temporary buffer, buffer-role printout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/ocl_test_env.h"
#include "device_app_fixture.h"
#include "device_harness.h"
#include "core/app_records.h"

using namespace spekt::internal;

namespace {

// Fixture for the tests below. args holds the address of the fixture's queue and is otherwise
// zeroed, so a buffer or offset set in it overrides or completes the configuration for later
// dispatches until the test clears it. gtest builds a new fixture object for each test, so no
// setting leaks from one test to the next.
class DispatchFeatures : public DeviceAppTest {
protected:
    void SetUp() override {
        DeviceAppTest::SetUp();
        args.queue = &queue;
    }

    ResultCode forward() { return finish(dispatchTransform(&app, kForward, &args)); }
    ResultCode inverse() { return finish(dispatchTransform(&app, kInverse, &args)); }
    // The dispatch is evaluated as the argument, so its work is already enqueued when clFinish
    // waits. On return the buffers can be read from the host, and the dispatch's own result code
    // is passed through unchanged.
    ResultCode finish(ResultCode r) {
        clFinish(queue);
        return r;
    }

    DispatchArgs args{};
};

// The tests size its buffers as n * 8 bytes: one single-precision complex value is two 4-byte
// floats.
const DeviceSystem k1d{1, {240}, 2, Storage::Single};

// A mixed-radix, a double and a 2-D system (a longer axis in transform_sweep_long.cpp).
TEST_F(DispatchFeatures, BothTwiddleModesMatchFftw) {
    const DeviceSystem systems[] = {{1, {1000}, 1, Storage::Single}, {1, {243}, 2, Storage::Double},
                                    {2, {12, 40}, 1, Storage::Single}};
    for (const DeviceSystem& s : systems) expectBothTwiddleModesMatchFftw(s);
}

TEST_F(DispatchFeatures, SeparateInputAndOutputBuffers) {
    const DeviceSystem s{2, {20, 12}, 2, Storage::Single};
    uint64_t n = systemElements(s);
    DeviceBuffer main, in, out;
    ASSERT_TRUE(main.create(context, n * 8, s.storage) && in.create(context, n * 8, s.storage) &&
                out.create(context, n * 8, s.storage));
    // The main buffer is still configured, but neither direction is checked through it: data goes
    // in through `in` and is read back from `out`.
    TransformConfig c = baseConfig(s, &device, &context, &main);
    c.separateInputBuffer = 1;
    c.separateOutputBuffer = 1;
    c.inputBuffer = &in.mem;
    c.outputBuffer = &out.mem;
    c.inputBufferSizes = &in.bytes;
    c.outputBufferSizes = &out.bytes;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    std::vector<Complex> x = randomSignal(n, 11);
    in.write(queue, x);
    ASSERT_EQ(forward(), kResultSuccess);
    double bound = transformErrorBound(s);
    EXPECT_LE(relativeL2(out.read(queue, n), fftwReference(s, x, -1)), bound);
    // An exact zero is meant here: a transform that used the input as scratch space would leave
    // values that differ from x.
    EXPECT_EQ(relativeL2(in.read(queue, n), x), 0.0) << "the input stays untouched";

    // The inverse starts from FFTW's spectrum rather than the device's forward result, so an error
    // of the forward transform cannot hide or add to one of the inverse. Neither side divides by
    // the number of points.
    std::vector<Complex> spectrum = fftwReference(s, x, -1);
    in.write(queue, spectrum);
    ASSERT_EQ(inverse(), kResultSuccess);
    EXPECT_LE(relativeL2(out.read(queue, n), fftwReference(s, spectrum, 1)), bound);
}

TEST_F(DispatchFeatures, MissingSeparateBufferIsReportedNotReplacedByTheMainBuffer) {
    DeviceBuffer main, other;
    uint64_t n = systemElements(k1d);
    ASSERT_TRUE(main.create(context, n * 8, k1d.storage) && other.create(context, n * 8, k1d.storage));
    std::vector<Complex> x = randomSignal(n, 3);
    struct Case {
        uint64_t separateInput, separateOutput;
        ResultCode expected;
    };
    // Creation succeeds with the separate buffer missing; the error comes only at dispatch, with a
    // code that tells which of the two is absent.
    for (Case k : {Case{1, 0, kResultNoInputBuffer}, Case{0, 1, kResultNoOutputBuffer}}) {
        TransformConfig c = baseConfig(k1d, &device, &context, &main);
        c.separateInputBuffer = k.separateInput;
        c.separateOutputBuffer = k.separateOutput;
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
        main.write(queue, x);
        EXPECT_EQ(forward(), k.expected);
        EXPECT_EQ(relativeL2(main.read(queue, n), x), 0.0) << "nothing was enqueued";
        // Given at dispatch, the buffer is used.
        args.inputBuffer = k.separateInput ? &other.mem : nullptr;
        // Exactly one of the two pointers is set in each case, and the other side of the transform
        // stays on the main buffer.
        args.outputBuffer = k.separateOutput ? &other.mem : nullptr;
        // Needed where `other` is the input. Where it is the output, the input is the x still in
        // the main buffer.
        other.write(queue, x);
        EXPECT_EQ(forward(), kResultSuccess);
        // args outlives the iteration, so the pointers are cleared to let the next case start with
        // no buffer given at dispatch.
        args.inputBuffer = args.outputBuffer = nullptr;
        // The same app record is created anew in the next iteration, so this one has to be torn
        // down first.
        destroyTransformApp(&app);
    }
}

// Data placed `offset` bytes into a larger buffer; the bytes before it must stay as they were.
struct OffsetCheck {
    // Relative L2 distance from FFTW's result, or INFINITY after a failed dispatch, which no
    // finite bound accepts.
    double error;
    bool prefixIntact;
};

// Runs one forward transform on data written at `offset` and compares both the result and the
// bytes before it. The offset is used only for the host's writes and reads; the caller must have
// given the same value to the application, in the configuration or in args. The buffer must hold
// offset + n * 8 bytes.
OffsetCheck transformAtOffset(cl_command_queue queue, DeviceBuffer* buffer, TransformApp* app, DispatchArgs* args,
                              uint64_t offset) {
    uint64_t n = systemElements(k1d);
    // The whole buffer is filled before the data is written over part of it, so a changed byte in
    // the prefix can only come from the transform.
    buffer->fill(queue, 0x7F);
    // The offset doubles as the seed, so calls with different offsets transform different signals
    // and an earlier result cannot pass for the current one.
    std::vector<Complex> x = randomSignal(n, static_cast<uint32_t>(offset));
    buffer->write(queue, x, offset);
    ResultCode r = dispatchTransform(app, kForward, args);
    clFinish(queue);
    if (r != kResultSuccess) return {INFINITY, false};
    std::vector<uint8_t> raw = buffer->readBytes(queue);
    bool intact = true;
    // With offset 0 the loop does not run and the prefix counts as intact.
    for (uint64_t i = 0; i < offset; i++) intact = intact && raw[i] == 0x7F;
    return {relativeL2(buffer->read(queue, n, offset), fftwReference(k1d, x, -1)), intact};
}

TEST_F(DispatchFeatures, OffsetsCompiledIn) {
    uint64_t n = systemElements(k1d);
    // 24 complex values of 8 bytes, 192 bytes in all.
    const uint64_t offset = 24 * 8;
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8 + offset, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    // args.bufferOffset stays zero in this test, so the shift comes from the configuration alone.
    c.bufferOffset = offset;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    OffsetCheck check = transformAtOffset(queue, &buffer, &app, &args, offset);
    EXPECT_LE(check.error, transformErrorBound(k1d));
    EXPECT_TRUE(check.prefixIntact);
}

TEST_F(DispatchFeatures, OffsetsAtDispatchFollowEveryDispatch) {
    uint64_t n = systemElements(k1d);
    const uint64_t offset = 40 * 8;
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8 + offset, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    c.offsetsAtDispatch = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    double bound = transformErrorBound(k1d);
    // With offsetsAtDispatch the configuration carries no offset; the 320 bytes (40 values) are
    // given with the dispatch.
    args.bufferOffset = offset;
    OffsetCheck shifted = transformAtOffset(queue, &buffer, &app, &args, offset);
    EXPECT_LE(shifted.error, bound);
    EXPECT_TRUE(shifted.prefixIntact);
    // A zero offset in the next DispatchArgs resets it.
    args.bufferOffset = 0;
    // Had the application kept the 320 bytes, the first 40 values would be left untransformed and
    // the error would exceed the bound. There is no prefix to check at offset 0.
    OffsetCheck reset = transformAtOffset(queue, &buffer, &app, &args, 0);
    EXPECT_LE(reset.error, bound);
}

TEST_F(DispatchFeatures, WideIndexingWithOffsetsAtDispatch) {
    uint64_t n = systemElements(k1d);
    const uint64_t offset = 16 * 8;
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8 + offset, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    c.offsetsAtDispatch = 1;
    // Repeats the dispatch-time offset, now 128 bytes, with wide indexing switched on as well.
    c.wideIndexing = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    args.bufferOffset = offset;
    OffsetCheck check = transformAtOffset(queue, &buffer, &app, &args, offset);
    EXPECT_LE(check.error, transformErrorBound(k1d));
    EXPECT_TRUE(check.prefixIntact);
}

TEST_F(DispatchFeatures, SecondDispatchWithOtherBuffer) {
    uint64_t n = systemElements(k1d);
    DeviceBuffer first, second;
    ASSERT_TRUE(first.create(context, n * 8, k1d.storage) && second.create(context, n * 8, k1d.storage));
    ASSERT_EQ(createTransformApp(&app, baseConfig(k1d, &device, &context, &first)), kResultSuccess);
    std::vector<Complex> x = randomSignal(n, 21), y = randomSignal(n, 22);
    first.write(queue, x);
    second.write(queue, y);
    ASSERT_EQ(forward(), kResultSuccess);
    // The first dispatch used the configured buffer because args named none. From here args.buffer
    // takes its place without the application being created again.
    args.buffer = &second.mem;
    ASSERT_EQ(forward(), kResultSuccess);
    double bound = transformErrorBound(k1d);
    // Both buffers are read after the second dispatch, so this also shows that it left the first
    // result alone. The two seeds differ, so swapped buffers would fail.
    EXPECT_LE(relativeL2(first.read(queue, n), fftwReference(k1d, x, -1)), bound);
    EXPECT_LE(relativeL2(second.read(queue, n), fftwReference(k1d, y, -1)), bound);
}

TEST_F(DispatchFeatures, CallerTemporaryBufferStaysTheCallers) {
    uint64_t n = systemElements(k1d);
    DeviceBuffer buffer, temp;
    ASSERT_TRUE(buffer.create(context, n * 8, k1d.storage) && temp.create(context, n * 8, k1d.storage));
    ASSERT_EQ(createTransformApp(&app, baseConfig(k1d, &device, &context, &buffer)), kResultSuccess);
    // Only compared later, never dereferenced, so the test does not depend on whether this
    // transform needs a temporary buffer.
    cl_mem* ownTemp = app.configuration.tempBuffer;
    args.tempBuffer = &temp.mem;
    std::vector<Complex> x = randomSignal(n, 5);
    buffer.write(queue, x);
    ASSERT_EQ(forward(), kResultSuccess);
    EXPECT_EQ(app.configuration.tempBuffer, ownTemp) << "the library's own temporary buffer is kept";
    args.tempBuffer = nullptr;
    // This transforms the previous result once more. The values are not checked; the dispatch is
    // there to show which temporary buffer gets bound once the caller gives none.
    ASSERT_EQ(forward(), kResultSuccess);
    EXPECT_EQ(app.dispatchTempBuffer, ownTemp) << "a caller's temporary buffer binds for its dispatch only";
    // Teardown comes before the reference count is read, so that a release of the caller's buffer
    // by the library would show, as would a reference it still held.
    destroyTransformApp(&app);
    cl_uint references = 0;
    ASSERT_EQ(clGetMemObjectInfo(temp.mem, CL_MEM_REFERENCE_COUNT, sizeof(references), &references, nullptr),
              CL_SUCCESS);
    EXPECT_EQ(references, 1u) << "teardown leaves the caller's buffer alone";
}

TEST_F(DispatchFeatures, OmittedAxisIsLeftAlone) {
    const DeviceSystem s{3, {8, 6, 5}, 1, Storage::Single};
    uint64_t n = systemElements(s);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.omitAxis[1] = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    std::vector<Complex> x = randomSignal(n, 8);
    buffer.write(queue, x);
    ASSERT_EQ(forward(), kResultSuccess);
    // The same mask as c.omitAxis, so FFTW also skips the axis of length 6.
    const uint64_t omit[4] = {0, 1, 0, 0};
    // The bound is taken for the 40 points that are combined, not for all 240, which makes it fit
    // the work really done.
    const uint64_t transformedPoints = 8 * 5;  // axes 0 and 2
    EXPECT_LE(relativeL2(buffer.read(queue, n), fftwReference(s, x, -1, omit)),
              transformErrorBound(storedPrecision(s.storage), transformedPoints));
}

TEST_F(DispatchFeatures, DirectionOnlyApplications) {
    uint64_t n = systemElements(k1d);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    c.forwardOnly = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    EXPECT_EQ(app.inversePlan, nullptr);
    std::vector<Complex> x = randomSignal(n, 9);
    buffer.write(queue, x);
    // The refused direction must return its own code and enqueue nothing, so the buffer still
    // equals x exactly.
    EXPECT_EQ(inverse(), kResultInverseOfForwardOnly);
    EXPECT_EQ(relativeL2(buffer.read(queue, n), x), 0.0);
    EXPECT_EQ(forward(), kResultSuccess);
    destroyTransformApp(&app);

    // The configuration is reused, so the first flag is cleared before the opposite one is set.
    c.forwardOnly = 0;
    c.inverseOnly = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    // The successful forward transform above replaced x in the buffer, so it is written again.
    buffer.write(queue, x);
    EXPECT_EQ(forward(), kResultForwardOfInverseOnly);
    EXPECT_EQ(relativeL2(buffer.read(queue, n), x), 0.0);
    EXPECT_EQ(inverse(), kResultSuccess);
    EXPECT_LE(relativeL2(buffer.read(queue, n), fftwReference(k1d, x, 1)), transformErrorBound(k1d));
}

TEST_F(DispatchFeatures, BufferRolesPrintedPerKernel) {
    uint64_t n = systemElements(k1d);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * 8, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    c.printBufferRoles = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    // Capturing starts after creation, so the exact comparison below covers only what the dispatch
    // prints.
    testing::internal::CaptureStdout();
    ResultCode r = forward();
    // Capturing ends before the first expectation, so a failure message is not swallowed.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, kResultSuccess);
    // The whole text is compared, so a second kernel with its own pair of lines would fail.
    EXPECT_EQ(out, "read: buffer\nwrite: buffer\n");
}

TEST_F(DispatchFeatures, KernelSourcePrintedPerDispatchedKernel) {
    const DeviceSystem s{2, {16, 8}, 1, Storage::Single};
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(s) * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.printKernelSource = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    testing::internal::CaptureStdout();
    ResultCode r = forward();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, kResultSuccess);
    size_t first = out.find("void Spekt_main ");
    // Must stop the test here: npos + 1 wraps to 0, and the next search would start over from the
    // beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find("void Spekt_main ", first + 1), std::string::npos) << "one text per axis";
    // The match above guarantees more than three characters, so the subtraction cannot wrap.
    EXPECT_EQ(out.compare(out.size() - 3, 3, "}\n\n"), 0) << "each text is followed by a newline";
}

TEST_F(DispatchFeatures, DispatchWithoutQueueOrBuffer) {
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(k1d) * 8, k1d.storage));
    TransformConfig c = baseConfig(k1d, &device, &context, &buffer);
    c.buffer = nullptr;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    // Neither these arguments nor the configuration name a buffer, so this also fixes the order of
    // the checks: the missing queue is reported first.
    DispatchArgs noQueue{};
    EXPECT_EQ(dispatchTransform(&app, kForward, &noQueue), kResultNoQueue);
    EXPECT_EQ(forward(), kResultNoBuffer);
    // The earlier failures leave the application usable; the same one succeeds once a buffer is
    // given.
    args.buffer = &buffer.mem;
    EXPECT_EQ(forward(), kResultSuccess);
}

}  // namespace
