/*
 * Runs half-precision transforms on the device and measures them against FFTW. A case is turned
 * into a configuration, one forward and one inverse transform are run, and the two errors are
 * compared with the shared bound. Each direction starts from data written by the host, so the
 * errors are independent. The storage tag of a buffer decides how the host converts its values, so
 * it must be set before each write or read.
 */
#include "half_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "core/app_records.h"

namespace {

constexpr Storage H = Storage::Half;

}  // namespace

std::string halfCaseName(const HalfCase& c) {
    std::string name = describe(c.system) + (c.memoryOnly ? " memory only" : "") + (c.normalize ? " normalized" : "");
    if (c.separate) name += " separate input";
    if (c.localMemory != 0) name += " local " + std::to_string(c.localMemory);
    return testName(name);
}

void PrintTo(const HalfCase& c, std::ostream* os) { *os << halfCaseName(c); }

// Leaves `input` untouched unless the case is separate. Then the inverse also writes back to the
// input buffer, so half values stay at that end in both directions.
void configureHalf(const HalfCase& c, DeviceBuffer* input, TransformConfig& config) {
    config.precisionHalfMemoryOnly = c.memoryOnly;
    config.normalizeInverse = c.normalize;
    config.localMemorySize = c.localMemory;
    if (!c.separate) return;
    config.separateInputBuffer = 1;
    config.inverseToInputBuffer = 1;
    config.inputBuffer = &input->mem;
    config.inputBufferSizes = &input->bytes;
}

// One forward and one inverse transform. With memory only the main buffer holds single values
// between the two, so it is sized for them and read and written as such there; the half
// values are in the main buffer too, or in the input buffer of their own.
RoundErrors runHalfRound(const HalfCase& c) {
    RoundErrors errors;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const DeviceSystem& s = c.system;
    const uint64_t count = systemElements(s);
    // The format of the spectrum in the main buffer. With memory only, 100 elements take 800 bytes
    // there, against 400 as half values.
    const Storage middle = c.memoryOnly ? Storage::Single : Storage::Half;
    DeviceBuffer buffer, input;
    if (!buffer.create(context, count * storedComplexBytes(middle), middle) ||
        (c.separate && !input.create(context, count * storedComplexBytes(H), H))) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    // The buffer holding the half values before the forward and after the inverse transform.
    // Without a separate input it is the main buffer itself, so its storage tag changes from half
    // to `middle` and back within one round.
    DeviceBuffer& ends = c.separate ? input : buffer;
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    configureHalf(c, &input, config);
    TransformApp app{};
    errors.created = createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    errors.uploads[0] = app.forwardPlan->uploadCount[0];
    // Rounded to half first, so FFTW transforms the very values the device reads and the rounding
    // of the input does not count as an error.
    const std::vector<Complex> x =
        roundedToStorage(randomSignal(count, static_cast<uint32_t>(count * 3 + s.dims)), H);
    DispatchArgs args{};
    args.queue = &queue;
    ends.storage = H;
    ends.write(queue, x);
    errors.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    buffer.storage = middle;
    std::vector<Complex> spectrum = fftwReference(s, x, -1);
    if (errors.dispatched == kResultSuccess) errors.forward = relativeL2(buffer.read(queue, count), spectrum);
    // The same for the inverse: the reference is computed from the spectrum as the device will
    // store it.
    spectrum = roundedToStorage(spectrum, middle);
    std::vector<Complex> back = fftwReference(s, spectrum, 1);
    // FFTW's inverse is unnormalised, so the reference is divided by the points of one transform,
    // not by the element count, which includes the batches.
    if (c.normalize)
        for (Complex& v : back) v /= static_cast<double>(systemPoints(s));
    buffer.write(queue, spectrum);
    // Skipped after a failed forward dispatch, whose code is then the one returned.
    if (errors.dispatched == kResultSuccess) errors.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    ends.storage = H;
    if (errors.dispatched == kResultSuccess) errors.inverse = relativeL2(ends.read(queue, count), back);
    destroyTransformApp(&app);
    noteError(H, std::max(errors.forward, errors.inverse));
    return errors;
}

void expectHalfMatchesFftw(const HalfCase& c) {
    RoundErrors e = runHalfRound(c);
    // The assertions come first, because the errors and the kernel count mean something only after
    // a successful creation and dispatch.
    ASSERT_EQ(e.created, kResultSuccess);
    ASSERT_EQ(e.dispatched, kResultSuccess);
    EXPECT_EQ(e.uploads[0], c.kernels);
    const double bound = transformErrorBound(c.system);
    EXPECT_LE(e.forward, bound);
    EXPECT_LE(e.inverse, bound);
}
