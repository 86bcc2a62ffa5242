// Half storage against FFTW on the half-rounded input: single-precision compute with half
// values in memory, read and written with vload_half/vstore_half (no cl_khr_fp16 needed),
// within the shared bound of half precision. With precisionHalfMemoryOnly only the ends are
// half: the forward transform reads half and leaves single-precision values, the inverse
// reads those and writes half.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "device_harness.h"
#include "half_harness.h"

namespace {

constexpr Storage H = Storage::Half;

// One system of each path; more lengths, batches and a 3-D system in half_storage_long.cpp.
const HalfCase kCases[] = {
    {{1, {8}, 1, H}, false, false},      {{1, {15}, 3, H}, false, true},
    {{1, {64}, 1, H}, false, false},     {{1, {4096}, 1, H}, false, true},
    {{2, {32, 32}, 1, H}, false, false},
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
    {{2, {8, 1 << 12}, 1, H}, false, false, false, 4096, 1},
};

class HalfStorage : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfStorage, MatchesFftwOnHalfInputBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectHalfMatchesFftw(GetParam());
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
