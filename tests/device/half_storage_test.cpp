// Half storage against FFTW on the half-rounded input: single-precision compute with half
// values in memory, read and written with vload_half/vstore_half (no cl_khr_fp16 needed),
// within the shared bound of half precision. With precisionHalfMemoryOnly only the ends are
// half: the forward transform reads half and leaves single-precision values, the inverse
// reads those and writes half.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "device_harness.h"

namespace {

struct HalfCase {
    DeviceSystem system;
    bool memoryOnly;
    bool normalize;
    bool separate = false;      // half values in inputBuffer, the inverse writes back there
    uint64_t localMemory = 0;   // fixes how the axes are split (0: the device's own)
    uint64_t kernels = 1;       // kernels of axis 0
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
    // Several work groups widen from and narrow into a buffer of their own.
    {{1, {64}, 64, H}, true, false, true},
    {{2, {32, 32}, 1, H}, true, true, true},
    {{1, {1 << 14}, 1, H}, true, false, true, 16384, 2},
    // Axes split over several kernels; in place the ends pass through the temporary buffer.
    {{1, {1 << 14}, 1, H}, false, true, false, 16384, 2},
    {{1, {1 << 14}, 1, H}, false, false, false, 4096, 3},
    {{1, {1 << 14}, 1, H}, true, true, false, 16384, 2},
    {{1, {1 << 20}, 1, H}, false, true, false, 32768, 3},
    {{2, {8, 1 << 12}, 1, H}, false, false, false, 4096, 1},
};

std::string halfCaseName(const HalfCase& c) {
    std::string name = describe(c.system) + (c.memoryOnly ? " memory only" : "") + (c.normalize ? " normalized" : "");
    if (c.separate) name += " separate input";
    if (c.localMemory != 0) name += " local " + std::to_string(c.localMemory);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

void PrintTo(const HalfCase& c, std::ostream* os) { *os << halfCaseName(c); }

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
    const Storage middle = c.memoryOnly ? Storage::Single : Storage::Half;
    DeviceBuffer buffer, input;
    if (!buffer.create(context, count * storedComplexBytes(middle), middle) ||
        (c.separate && !input.create(context, count * storedComplexBytes(H), H))) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    DeviceBuffer& ends = c.separate ? input : buffer;
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    configureHalf(c, &input, config);
    TransformApp app{};
    errors.created = createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    errors.uploads[0] = app.forwardPlan->uploadCount[0];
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
    spectrum = roundedToStorage(spectrum, middle);
    std::vector<Complex> back = fftwReference(s, spectrum, 1);
    if (c.normalize)
        for (Complex& v : back) v /= static_cast<double>(systemPoints(s));
    buffer.write(queue, spectrum);
    if (errors.dispatched == kResultSuccess) errors.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    ends.storage = H;
    if (errors.dispatched == kResultSuccess) errors.inverse = relativeL2(ends.read(queue, count), back);
    destroyTransformApp(&app);
    noteError(H, std::max(errors.forward, errors.inverse));
    return errors;
}

class HalfStorage : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfStorage, MatchesFftwOnHalfInputBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const HalfCase& c = GetParam();
    RoundErrors e = runHalfRound(c);
    ASSERT_EQ(e.created, kResultSuccess);
    ASSERT_EQ(e.dispatched, kResultSuccess);
    EXPECT_EQ(e.uploads[0], c.kernels);
    const double bound = transformErrorBound(c.system);
    EXPECT_LE(e.forward, bound);
    EXPECT_LE(e.inverse, bound);
}

INSTANTIATE_TEST_SUITE_P(Systems, HalfStorage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HalfCase>& info) { return halfCaseName(info.param); });

}  // namespace

namespace {

// The kernel that widens half to single values (or narrows them back) writes more (or fewer)
// bytes than it reads: in one buffer with several work groups, a group would overwrite input
// that another has not read yet (the batched case gave NaNs before). Creation refuses such a
// plan; with one work group, or separate buffers at the ends, it runs (the table above).
TEST(HalfMemoryOnly, InPlaceWithSeveralWorkGroupsIsRefused) {
    SPEKT_REQUIRE_DEVICE(env);
    const HalfCase kRefused[] = {
        {{1, {64}, 64, H}, true, false},
        {{2, {256, 64}, 1, H}, true, false},
    };
    for (const HalfCase& c : kRefused) {
        DeviceBuffer buffer, input;
        const uint64_t count = systemElements(c.system);
        ASSERT_TRUE(buffer.create(env->context, count * storedComplexBytes(Storage::Single), Storage::Single));
        ASSERT_TRUE(input.create(env->context, count * storedComplexBytes(H), H));
        cl_device_id device = env->device;
        cl_context context = env->context;
        TransformConfig config = baseConfig(c.system, &device, &context, &buffer);
        configureHalf(c, &input, config);
        TransformApp app{};
        EXPECT_EQ(createTransformApp(&app, config), kResultHalfMemoryOnlyInPlace) << halfCaseName(c);
        destroyTransformApp(&app);
    }
}

}  // namespace
