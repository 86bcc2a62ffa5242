// Half storage against FFTW on the half-rounded input: single-precision compute with half
// values in memory, read and written with vload_half/vstore_half (no cl_khr_fp16 needed),
// within the shared bound of half precision. With precisionHalfMemoryOnly only the ends are
// half: the forward transform reads half and leaves single-precision values, the inverse
// reads those and writes half.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "device_harness.h"

namespace {

struct HalfCase {
    DeviceSystem system;
    bool memoryOnly;
    bool normalize;
};

constexpr Storage H = Storage::Half;

const HalfCase kCases[] = {
    {{1, {8}, 1, H}, false, false},      {{1, {15}, 3, H}, false, true},
    {{1, {64}, 1, H}, false, false},     {{1, {1000}, 1, H}, false, false},
    {{1, {4096}, 1, H}, false, true},    {{1, {2048}, 2, H}, false, false},
    {{2, {32, 32}, 1, H}, false, false}, {{2, {5, 64}, 2, H}, false, true},
    {{3, {8, 6, 4}, 1, H}, false, false},
    // In place, one work group: the single-precision spectrum is twice as wide as the half
    // input, so several groups would overwrite input that others have not read yet.
    {{1, {64}, 1, H}, true, false},      {{1, {4096}, 1, H}, true, true},
};

std::string halfCaseName(const HalfCase& c) {
    std::string name = describe(c.system) + (c.memoryOnly ? " memory only" : "") + (c.normalize ? " normalized" : "");
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

void PrintTo(const HalfCase& c, std::ostream* os) { *os << halfCaseName(c); }

// One forward and one inverse transform in place. With memory only the buffer holds single
// values between the two, so it is sized for them and read and written as such there.
RoundErrors runHalfRound(const HalfCase& c) {
    RoundErrors errors;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const DeviceSystem& s = c.system;
    const uint64_t count = systemElements(s);
    const Storage middle = c.memoryOnly ? Storage::Single : Storage::Half;
    DeviceBuffer buffer;
    if (!buffer.create(context, count * storedComplexBytes(middle), Storage::Half)) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    config.precisionHalfMemoryOnly = c.memoryOnly;
    config.normalizeInverse = c.normalize;
    TransformApp app{};
    errors.created = createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    const std::vector<Complex> input =
        roundedToStorage(randomSignal(count, static_cast<uint32_t>(count * 3 + s.dims)), Storage::Half);
    DispatchArgs args{};
    args.queue = &queue;
    buffer.write(queue, input);
    errors.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    buffer.storage = middle;
    std::vector<Complex> spectrum = fftwReference(s, input, -1);
    if (errors.dispatched == kResultSuccess) errors.forward = relativeL2(buffer.read(queue, count), spectrum);
    spectrum = roundedToStorage(spectrum, middle);
    std::vector<Complex> back = fftwReference(s, spectrum, 1);
    if (c.normalize)
        for (Complex& v : back) v /= static_cast<double>(systemPoints(s));
    buffer.write(queue, spectrum);
    if (errors.dispatched == kResultSuccess) errors.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    buffer.storage = Storage::Half;
    if (errors.dispatched == kResultSuccess) errors.inverse = relativeL2(buffer.read(queue, count), back);
    destroyTransformApp(&app);
    noteError(Storage::Half, std::max(errors.forward, errors.inverse));
    return errors;
}

class HalfStorage : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfStorage, MatchesFftwOnHalfInputBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const HalfCase& c = GetParam();
    RoundErrors e = runHalfRound(c);
    ASSERT_EQ(e.created, kResultSuccess);
    ASSERT_EQ(e.dispatched, kResultSuccess);
    const double bound = transformErrorBound(c.system);
    EXPECT_LE(e.forward, bound);
    EXPECT_LE(e.inverse, bound);
}

INSTANTIATE_TEST_SUITE_P(Systems, HalfStorage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HalfCase>& info) { return halfCaseName(info.param); });

}  // namespace
