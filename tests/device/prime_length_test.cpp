// Lengths with prime factors above the radix range against FFTW: Rader
// stages by an inner FFT (method 0) and by direct multiplication (method
// 1), alone, two in one kernel, and beside radix stages, and Bluestein's
// algorithm on axes whose padded length fits one kernel; on contiguous and
// strided axes, batched, single and double. Which method each prime gets is
// checked without a device in tests/planner/rader_methods_test.cpp; the
// rows here use the same vendor rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "core/vendor_ids.h"
#include "device_harness.h"

using namespace spekt::internal;

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr Storage H = Storage::Half;
constexpr uint64_t kLocal = 65536;

struct PrimeCase {
    DeviceSystem system;
    uint64_t vendor;  // plans follow this vendor's Rader bounds
    uint64_t localMemory;
    bool normalize = false;
    uint64_t maxGroup = 0;  // work-group limit of the row (0: the test device's)
};

// Intel's row keeps both Rader bounds at 17 (method 0 only); AMD's takes
// primes below 89 whose p - 1 has a factor of 17 or more, and in double
// also those below 29, by multiplication. A 2-D system tests the
// contiguous axis 0 and the strided axis 1 at once.
void normalized(TransformConfig& c) { c.normalizeInverse = 1; }

const PrimeCase kCases[] = {
    // method 0
    {{1, {17}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {257}, 2, D}, kVendorIdIntel, kLocal},
    {{1, {1009}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {97 * 81}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {17 * 512}, 1, S}, kVendorIdIntel, 2 * kLocal},
    {{1, {17 * 19}, 3, S}, kVendorIdIntel, kLocal},
    {{2, {17, 97}, 1, D}, kVendorIdIntel, kLocal},
    {{3, {4, 5, 17}, 2, S}, kVendorIdIntel, kLocal},
    // method 1, and the two bounds of the methods: 23 | 29 in double, 83 | 89
    {{2, {23, 29}, 2, D}, kVendorIdAmd, kLocal},
    {{2, {83, 89}, 1, S}, kVendorIdAmd, kLocal},
    {{2, {8, 47}, 2, S}, kVendorIdAmd, kLocal},
    {{1, {17 * 59}, 1, S}, kVendorIdAmd, kLocal},
    {{1, {23 * 64}, 1, D}, kVendorIdAmd, kLocal},
    // with work-groups of 256 the inner transforms of 1850 = 50 * 37 and
    // 2088 = 72 * 29 run in batches of transforms
    {{1, {1850}, 1, S}, kVendorIdAmd, 4 * kLocal, false, 256},
    {{1, {2088}, 1, D}, kVendorIdAmd, 4 * kLocal, false, 256},
    // Rader in single precision (in double it is Bluestein's, below)
    {{1, {4159}, 1, S}, kVendorIdAmd, kLocal},
    // Bluestein's algorithm: a 2-D system with a radix axis 0 and the other way round
    {{1, {47}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {107}, 3, D}, kVendorIdIntel, kLocal, true},
    {{2, {16, 47}, 1, S}, kVendorIdIntel, kLocal},
    {{2, {47, 16}, 2, D}, kVendorIdIntel, kLocal},
    {{1, {4099}, 1, S}, kVendorIdIntel, 4 * kLocal},
    // double compute with single storage, single compute with half storage
    {{1, {97}, 2, DC}, kVendorIdIntel, kLocal},
    {{2, {47, 3}, 1, DC}, kVendorIdIntel, kLocal},
    {{1, {17 * 3}, 2, H}, kVendorIdIntel, kLocal},
    {{1, {47}, 1, H}, kVendorIdIntel, kLocal},
};

std::string caseName(const ::testing::TestParamInfo<PrimeCase>& info) {
    std::string name = describe(info.param.system) + (info.param.vendor == kVendorIdAmd ? " amd" : " intel") +
                       (info.param.normalize ? " normalized" : "");
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class PrimeLength : public ::testing::TestWithParam<PrimeCase> {};

TEST_P(PrimeLength, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const PrimeCase& c = GetParam();
    DeviceFacts facts = deviceFactsAs(c.vendor, c.localMemory, c.maxGroup);
    RoundErrors e = runRound(c.system, c.normalize ? normalized : nullptr, &facts);
    ASSERT_EQ(e.created, kResultSuccess) << describe(c.system);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(c.system);
    double bound = transformErrorBound(c.system);
    EXPECT_LE(e.forward, bound) << describe(c.system);
    EXPECT_LE(e.inverse, bound) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, PrimeLength, ::testing::ValuesIn(kCases), caseName);

struct SplitCase {
    const char* what;
    DeviceSystem system;
    uint64_t vendor;
    uint64_t localMemory;
    uint64_t maxGroup;
};

// Axes that need two kernels, which this build refuses with 9 until split
// axes are generated; from then on they must match FFTW like the rest.
// 8192 x 107 in double on AMD's row: the Bluestein axis 1 forces the
// register multiplier limit to 1 while the inverse plan (built first) has
// already given axis 0 one kernel with a multiplier of 2, so the forward
// plan splits axis 0 and no table may be shared between the two plans'
// axis-0 kernels.
const SplitCase kSplitCases[] = {
    {"8192 x 107 double, plans differ on axis 0", {2, {8192, 107}, 1, D}, kVendorIdAmd, kLocal, 256},
    {"4159 double, Bluestein over two kernels", {1, {4159}, 1, D}, kVendorIdAmd, kLocal, 0},
    {"17 * 1024, Rader-split axis", {1, {17 * 1024}, 1, S}, kVendorIdIntel, 4 * kLocal, 0},
    {"4099 * 8, Bluestein over two kernels", {1, {4099 * 8}, 1, S}, kVendorIdIntel, kLocal, 0},
    {"65537, Bluestein over two kernels", {1, {65537}, 1, S}, kVendorIdIntel, kLocal, 0},
    {"1000003, Bluestein over three kernels", {1, {1000003}, 1, S}, kVendorIdIntel, kLocal, 0},
};

TEST(SplitPrimeAxes, MatchFftwOnceSupported) {
    SPEKT_REQUIRE_DEVICE(env);
    for (const SplitCase& c : kSplitCases) {
        DeviceFacts facts = deviceFactsAs(c.vendor, c.localMemory, c.maxGroup);
        RoundErrors e = runRound(c.system, nullptr, &facts);
        if (e.created == kResultNotSupportedYet) {
            printf("not supported yet: %s\n", c.what);
            continue;
        }
        ASSERT_EQ(e.created, kResultSuccess) << c.what;
        ASSERT_EQ(e.dispatched, kResultSuccess) << c.what;
        double bound = transformErrorBound(c.system);
        EXPECT_LE(e.forward, bound) << c.what;
        EXPECT_LE(e.inverse, bound) << c.what;
    }
}

}  // namespace

namespace {

// The lines after each load of `buffer` up to the multiplication that uses
// it: whether the chirp value is conjugated there.
std::vector<bool> conjugatedAfterLoads(const std::string& code, const std::string& buffer) {
    std::vector<bool> found;
    std::string load = "w = " + buffer + "[";
    for (size_t at = code.find(load); at != std::string::npos; at = code.find(load, at + 1)) {
        size_t end = code.find("temp_", code.find('\n', at));
        std::string between = code.substr(at, end - at);
        found.push_back(between.find("w.y = -w.y;") != std::string::npos);
    }
    return found;
}

// A Bluestein axis with one kernel: the forward plan conjugates the chirp in
// the pre- and post-multiplication and not the spectrum; the inverse plan
// the other way round.
TEST(BluesteinKernelText, ChirpConjugatedByDirection) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_device_id device = env->device;
    cl_context context = env->context;
    DeviceSystem s{1, {47}, 1, Storage::Single};
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(s) * 8, s.storage));
    for (int inverse = 0; inverse < 2; inverse++) {
        TransformConfig c = baseConfig(s, &device, &context, &buffer);
        c.printKernelSource = 1;  // keeps the text
        c.forwardOnly = !inverse;
        c.inverseOnly = inverse;
        TransformApp app{};
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
        const DirectionPlan* plan = inverse ? app.inversePlan : app.forwardPlan;
        std::string code = plan->uploads[0][0].state.code;
        std::vector<bool> chirp = conjugatedAfterLoads(code, "BluesteinMultiplication");
        std::vector<bool> spectrum = conjugatedAfterLoads(code, "BluesteinConvolutionKernel");
        ASSERT_FALSE(chirp.empty());
        ASSERT_FALSE(spectrum.empty());
        for (bool conjugated : chirp) EXPECT_EQ(conjugated, !inverse) << code;
        for (bool conjugated : spectrum) EXPECT_EQ(conjugated, inverse != 0) << code;
        destroyTransformApp(&app);
    }
}

}  // namespace
