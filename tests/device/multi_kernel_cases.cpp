/*
 * Runs transforms whose axes are split over several kernels and checks them against FFTW, against
 * the original signal or against a second run. The simpler checks hand a configuration callback to
 * runRound and judge the errors it returns; the others build buffers, configuration and
 * application themselves, because they need omitted axes, saved images or separate buffers. Most
 * of them also check the plan's kernel count, so that a case cannot pass on an axis that was never
 * split. An ASSERT leaves only the helper it stands in, and ScopedApp then destroys the
 * application.
 */
#include "multi_kernel_cases.h"

#include <cctype>
#include <vector>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "core/app_records.h"

void applyCase(const MultiKernelCase& c, TransformConfig& config) {
    config.localMemorySize = c.localMemory;
    config.twiddleTableMode = c.twiddleMode;
    config.twiddleTable4Step = c.betweenKernels;
    config.normalizeInverse = c.normalize;
}

// Both twiddle settings must be -1, 0 or 1, since adding 1 gives the index into kModes: -1 reads
// "computed", 1 reads "tables". The text also feeds the test names, which GoogleTest wants unique
// within a suite, and it leaves out splitAxis and kernels, so two cases must differ in something
// else.
std::string describe(const MultiKernelCase& c) {
    static const char* const kModes[] = {"computed", "default", "tables"};
    std::string text = describe(c.system) + " local " + std::to_string(c.localMemory);
    text += std::string(" twiddles ") + kModes[c.twiddleMode + 1];
    text += std::string(" between ") + kModes[c.betweenKernels + 1];
    return text + (c.normalize ? " normalized" : "");
}

void PrintTo(const MultiKernelCase& c, std::ostream* os) { *os << describe(c); }

std::string multiKernelCaseName(const ::testing::TestParamInfo<MultiKernelCase>& info) {
    return testName(describe(info.param));
}

void expectMatchesFftw(const MultiKernelCase& c) {
    RoundErrors e = runRound(c.system, [&c](TransformConfig& config) { applyCase(c, config); });
    ASSERT_EQ(e.created, kResultSuccess) << describe(c);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(c);
    // The accuracy checks alone would also pass if the axis had been planned with another number
    // of kernels.
    EXPECT_EQ(e.uploads[c.splitAxis], c.kernels) << describe(c);
    double bound = transformErrorBound(storedPrecision(c.system.storage), systemPoints(c.system));
    EXPECT_LE(e.forward, bound) << describe(c);
    EXPECT_LE(e.inverse, bound) << describe(c);
}

namespace {

// Destroys the application however the check returns (harmless when it was never created).
struct ScopedApp {
    TransformApp app{};
    ~ScopedApp() { destroyTransformApp(&app); }
};

// Passes only the queue, so the buffers are those the application already has. Waiting for the
// queue here lets the caller read or rewrite a buffer straight afterwards.
ResultCode runAndFinish(TransformApp* app, cl_command_queue queue, int direction) {
    DispatchArgs args{};
    args.queue = &queue;
    ResultCode r = dispatchTransform(app, direction, &args);
    clFinish(queue);
    return r;
}

}  // namespace

void expectTuningKeepsTheResult(const TuningCase& t) {
    const MultiKernelCase& c = t.base;
    RoundErrors e = runRound(c.system, [&t](TransformConfig& config) {
        applyCase(t.base, config);
        // The tweak comes after the case's own settings so that it can override them; the kernel
        // count and the error bound stay those of the untuned case.
        t.tweak(config);
    });
    ASSERT_EQ(e.created, kResultSuccess) << t.name;
    ASSERT_EQ(e.dispatched, kResultSuccess) << t.name;
    EXPECT_EQ(e.uploads[c.splitAxis], c.kernels) << t.name;
    double bound = transformErrorBound(storedPrecision(c.system.storage), systemPoints(c.system));
    EXPECT_LE(e.forward, bound) << t.name;
    EXPECT_LE(e.inverse, bound) << t.name;
}

void expectOnlyTheOtherAxesTransformed(const OmitCase& oc) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const DeviceSystem& s = oc.system;
    uint64_t n = systemElements(s);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * storedComplexBytes(s.storage), s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.localMemorySize = 16384;
    // The same axis has to be omitted here and in the omit array given to the FFTW reference
    // below, or the two would compute different transforms.
    c.omitAxis[oc.omitted] = 1;
    ScopedApp scoped;
    ASSERT_EQ(createTransformApp(&scoped.app, c), kResultSuccess) << describe(s);
    uint64_t omit[4] = {0, 0, 0, 0};
    omit[oc.omitted] = 1;
    // The bound follows the points really transformed: for 8192 by 4 points with axis 0 omitted,
    // 32768 / 8192 = 4.
    uint64_t transformed = systemPoints(s) / s.lengths[oc.omitted];
    double bound = transformErrorBound(storedPrecision(s.storage), transformed);
    std::vector<Complex> x = randomSignal(n, 53);
    buffer.write(queue, x);
    ASSERT_EQ(runAndFinish(&scoped.app, queue, kForward), kResultSuccess);
    EXPECT_LE(relativeL2(buffer.read(queue, n), fftwReference(s, x, -1, omit)), bound) << describe(s);
    // The forward run has overwritten the buffer. The inverse starts from the signal again, not
    // from the spectrum, and is compared with an FFTW reference of its own.
    buffer.write(queue, x);
    ASSERT_EQ(runAndFinish(&scoped.app, queue, kInverse), kResultSuccess);
    EXPECT_LE(relativeL2(buffer.read(queue, n), fftwReference(s, x, 1, omit)), bound) << describe(s);
}

// Creates one application that saves its image, then a second one from that image, and runs both
// forward and inverse on the same signal. The results are compared byte for byte and not within an
// error bound, so even a difference in the last bit fails.
void expectImageGivesBitIdenticalResults(const ImageCase& ic) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const MultiKernelCase& mk = ic.base;
    uint64_t n = systemElements(mk.system);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * storedComplexBytes(mk.system.storage), mk.system.storage));
    TransformConfig c = baseConfig(mk.system, &device, &context, &buffer);
    applyCase(mk, c);
    c.keepUploadOrder = ic.keepUploadOrder;
    c.saveImage = 1;
    std::vector<uint8_t> image, compiled;
    std::vector<Complex> x = randomSignal(n, 71);
    {
        ScopedApp built;
        ASSERT_EQ(createTransformApp(&built.app, c), kResultSuccess) << describe(mk);
        ASSERT_EQ(built.app.forwardPlan->uploadCount[mk.splitAxis], mk.kernels) << describe(mk);
        // The image is copied out while its application still exists, because the closing brace
        // below destroys that application before the loading one is created.
        image.assign(static_cast<const uint8_t*>(built.app.imageData),
                     static_cast<const uint8_t*>(built.app.imageData) + built.app.imageBytes);
        compiled = bytesAfterDispatches(&built.app, &buffer, queue, x, {kForward, kInverse});
    }
    c.saveImage = 0;
    c.loadImage = 1;
    c.imageData = image.data();
    c.imageSize = image.size();
    ScopedApp loaded;
    ASSERT_EQ(createTransformApp(&loaded.app, c), kResultSuccess) << describe(mk);
    std::vector<uint8_t> fromImage = bytesAfterDispatches(&loaded.app, &buffer, queue, x, {kForward, kInverse});
    // Two empty results would compare equal, so an empty first one has to fail here.
    ASSERT_FALSE(compiled.empty()) << describe(mk);
    EXPECT_TRUE(compiled == fromImage) << describe(mk);
}

void expectSeparateBuffersWithOffsets(uint64_t keep) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const DeviceSystem s{2, {8192, 2}, 1, Storage::Single};
    uint64_t n = systemElements(s);
    const uint64_t offset = 64;
    // The offset is in bytes and every buffer has room for it in front of the data: 16384 elements
    // of 8 bytes plus 64 make 131136 bytes.
    DeviceBuffer main, in, out;
    ASSERT_TRUE(main.create(context, n * 8 + offset, s.storage) && in.create(context, n * 8 + offset, s.storage) &&
                out.create(context, n * 8 + offset, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &main);
    // An axis of 8192 single-precision complex values takes 65536 bytes, more than this local
    // memory, so it has to be split; the plan is expected to use two kernels.
    c.localMemorySize = 16384;
    c.keepUploadOrder = keep;
    c.separateInputBuffer = c.separateOutputBuffer = 1;
    c.inputBuffer = &in.mem;
    c.outputBuffer = &out.mem;
    c.inputBufferSizes = &in.bytes;
    c.outputBufferSizes = &out.bytes;
    c.inputBufferOffset = c.outputBufferOffset = c.bufferOffset = offset;
    ScopedApp scoped;
    ASSERT_EQ(createTransformApp(&scoped.app, c), kResultSuccess);
    ASSERT_EQ(scoped.app.forwardPlan->uploadCount[0], 2u);
    DispatchArgs args{};
    args.queue = &queue;
    args.inputBufferOffset = args.outputBufferOffset = args.bufferOffset = offset;
    auto run = [&](int direction) {
        ResultCode r = dispatchTransform(&scoped.app, direction, &args);
        clFinish(queue);
        return r;
    };
    std::vector<Complex> x = randomSignal(n, 41);
    in.write(queue, x, offset);
    ASSERT_EQ(run(kForward), kResultSuccess);
    EXPECT_EQ(relativeL2(in.read(queue, n, offset), x), 0.0) << "the input stays untouched";
    double bound = transformErrorBound(storedPrecision(s.storage), systemPoints(s));
    // With keepUploadOrder the spectrum is not in FFTW's order, so only the round trip below can
    // judge it.
    if (!keep) {
        EXPECT_LE(relativeL2(out.read(queue, n, offset), fftwReference(s, x, -1)), bound);
    }
    // The inverse of the forward's output gives the input back, whatever the order.
    std::vector<Complex> spectrum = out.read(queue, n, offset);
    // Both directions read the input buffer and write the output buffer, so the spectrum has to be
    // carried over by hand before the inverse.
    in.write(queue, spectrum, offset);
    ASSERT_EQ(run(kInverse), kResultSuccess);
    std::vector<Complex> back = out.read(queue, n, offset);
    // The configuration asks for no normalisation, so the inverse comes back scaled by the number
    // of points, here 16384.
    for (Complex& v : back) v /= static_cast<double>(systemPoints(s));
    // Two transforms have added their rounding errors by now, hence twice the bound of one.
    EXPECT_LE(relativeL2(back, x), 2 * bound) << "keepUploadOrder " << keep;
}

// The forward run reads the input buffer and leaves the spectrum in the main one; the inverse
// reads it there and writes back into the input buffer. Nothing is copied in between, so with
// keepUploadOrder the inverse must accept the order the forward run left.
void expectInverseBackIntoTheInputBuffer(uint64_t keep) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const DeviceSystem s{1, {8192}, 2, Storage::Single};
    uint64_t n = systemElements(s);
    DeviceBuffer main, in;
    ASSERT_TRUE(main.create(context, n * 8, s.storage) && in.create(context, n * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &main);
    c.localMemorySize = 2048;
    c.keepUploadOrder = keep;
    c.normalizeInverse = 1;
    c.separateInputBuffer = 1;
    c.inverseToInputBuffer = 1;
    c.inputBuffer = &in.mem;
    c.inputBufferSizes = &in.bytes;
    ScopedApp scoped;
    ASSERT_EQ(createTransformApp(&scoped.app, c), kResultSuccess);
    ASSERT_GT(scoped.app.forwardPlan->uploadCount[0], 1u);
    std::vector<Complex> x = randomSignal(n, 47);
    in.write(queue, x);
    ASSERT_EQ(runAndFinish(&scoped.app, queue, kForward), kResultSuccess);
    double bound = transformErrorBound(s);
    if (!keep) {
        EXPECT_LE(relativeL2(main.read(queue, n), fftwReference(s, x, -1)), bound);
    }
    // The buffer still holds the original signal, so without clearing it an inverse that wrote
    // nothing there would pass.
    in.fill(queue, 0);
    ASSERT_EQ(runAndFinish(&scoped.app, queue, kInverse), kResultSuccess);
    EXPECT_LE(relativeL2(in.read(queue, n), x), 2 * bound) << "keepUploadOrder " << keep;
}
