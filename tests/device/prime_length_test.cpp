// Lengths with prime factors above the radix range against FFTW: Rader
// stages by an inner FFT (method 0) and by direct multiplication (method
// 1), alone, two in one kernel, and beside radix stages, and Bluestein's
// algorithm on axes whose padded length fits one kernel; on contiguous and
// strided axes, batched, single and double. Which method each prime gets is
// checked without a device in tests/planner/rader_methods_test.cpp; the
// rows here use the same vendor rows.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/app_lifecycle.h"
#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "planner/plan_compare.h"
#include "core/app_records.h"
#include "core/vendor_ids.h"
#include "device_harness.h"
#include "prime_cases.h"

using namespace spekt::internal;

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr Storage H = Storage::Half;
constexpr uint64_t kLocal = 65536;

// Intel's row keeps both Rader bounds at 17 (method 0 only); AMD's takes
// primes below 89 whose p - 1 has a factor of 17 or more, and in double
// also those below 29, by multiplication. A 2-D system tests the
// contiguous axis 0 and the strided axis 1 at once. More systems of the
// same paths run in prime_sweep_long.cpp.
const PrimeCase kCases[] = {
    // method 0
    {{1, {17}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {97 * 81}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {17 * 19}, 3, S}, kVendorIdIntel, kLocal},
    // method 1, and the two bounds of the methods: 23 | 29 in double, 83 | 89
    {{2, {23, 29}, 2, D}, kVendorIdAmd, kLocal},
    {{2, {83, 89}, 1, S}, kVendorIdAmd, kLocal},
    {{2, {8, 47}, 2, S}, kVendorIdAmd, kLocal},
    {{1, {17 * 59}, 1, S}, kVendorIdAmd, kLocal},
    // with work-groups of 256 the inner transforms of 1850 = 50 * 37 run in
    // batches of transforms
    {{1, {1850}, 1, S}, kVendorIdAmd, 4 * kLocal, false, 256},
    // axes split over two kernels with Rader stages: 17 * 1024 is split for
    // its 1024 Rader transforms, the other by its length
    {{1, {17 * 1024}, 1, S}, kVendorIdIntel, 4 * kLocal},
    {{2, {4, 83 * 1024}, 1, D}, kVendorIdAmd, kLocal},
    // Rader in single precision (in double it is Bluestein's: prime_sweep_long.cpp)
    {{1, {4159}, 1, S}, kVendorIdAmd, kLocal},
    // Bluestein's algorithm, also on the strided axis of a 2-D system
    {{1, {47}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {107}, 3, D}, kVendorIdIntel, kLocal, true},
    {{2, {16, 47}, 1, S}, kVendorIdIntel, kLocal},
    // Bluestein over two kernels (the second chain), on a strided axis
    {{2, {4, 4099}, 1, S}, kVendorIdIntel, kLocal},
    // double compute with single storage, single compute with half storage
    {{1, {97}, 2, DC}, kVendorIdIntel, kLocal},
    {{1, {17 * 3}, 2, H}, kVendorIdIntel, kLocal},
    {{1, {47}, 1, H}, kVendorIdIntel, kLocal},
};

class PrimeLength : public ::testing::TestWithParam<PrimeCase> {};

TEST_P(PrimeLength, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectPrimeCaseMatchesFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, PrimeLength, ::testing::ValuesIn(kCases), primeCaseName);

// Two-kernel axes with Rader stages under a bound on a group's private values: the first kernel
// took fewer transforms for the bound, then rounded them up to a power of two (capped at the
// axis's sequences) and ended above it, and creation stopped with 9. The local memory and the
// bound are set, so the split does not follow the test machine.
struct BoundedSplitCase {
    DeviceSystem system;
    uint64_t localMemory;
};

const BoundedSplitCase kBoundedSplits[] = {
    {{1, {15428}, 1, D}, 16 * kLocal},  // 116 x 133 (Rader 29, 19)
    {{1, {31408}, 1, S}, 16 * kLocal},  // 208 x 151
    {{1, {22172}, 1, D}, 8 * kLocal},   // 92 x 241
};

class RaderSplitPrivateBound : public ::testing::TestWithParam<BoundedSplitCase> {};

TEST_P(RaderSplitPrivateBound, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const BoundedSplitCase& c = GetParam();
    DeviceFacts facts = deviceFactsAs(kVendorIdIntel, 0);
    RoundErrors e = runRound(c.system, [&c](TransformConfig& config) {
        config.localMemorySize = c.localMemory;
        config.groupPrivateBytes = 3 << 20;
    }, &facts);
    expectRoundWithinBound(c.system, e);
    EXPECT_EQ(e.uploads[0], 2u);
    EXPECT_EQ(e.algorithms & kUsesRaderFft, kUsesRaderFft);
}

std::string boundedSplitName(const ::testing::TestParamInfo<BoundedSplitCase>& info) {
    return testName(describe(info.param.system) + " local " + std::to_string(info.param.localMemory >> 10) + "K");
}

INSTANTIATE_TEST_SUITE_P(Systems, RaderSplitPrivateBound, ::testing::ValuesIn(kBoundedSplits), boundedSplitName);

// 8192 x 107 in double on AMD's row (256 threads, 64 KiB): the Bluestein
// axis 1 forces the register multiplier limit to 1 after the inverse plan
// (built first) gave axis 0 one kernel with a multiplier of 2, so the
// forward plan splits axis 0; no table of the one plan may serve the
// other's different kernels. Both directions against FFTW, then a
// normalised forward-then-inverse round trip back to the input.
TEST(PlansThatDiffer, AmdDouble8192By107) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceSystem s{2, {8192, 107}, 1, D};
    DeviceFacts facts = deviceFactsAs(kVendorIdAmd, kLocal, 256);
    RoundErrors e = runRound(s, nullptr, &facts);
    ASSERT_EQ(e.created, kResultSuccess);
    ASSERT_EQ(e.dispatched, kResultSuccess);
    EXPECT_LE(e.forward, transformErrorBound(s));
    EXPECT_LE(e.inverse, transformErrorBound(s));

    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, systemElements(s) * storedComplexBytes(D), D));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.normalizeInverse = 1;
    TransformApp app{};
    ASSERT_EQ(createTransformAppWithFacts(&app, c, &facts), kResultSuccess);
    EXPECT_FALSE(axesDecomposeAlike(app.inversePlan, app.forwardPlan, 0));
    std::vector<Complex> x = randomSignal(systemElements(s), 107);
    buffer.write(queue, x);
    DispatchArgs args{};
    args.queue = &queue;
    EXPECT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess);
    EXPECT_EQ(dispatchTransform(&app, kInverse, &args), kResultSuccess);
    clFinish(queue);
    EXPECT_LE(relativeL2(buffer.read(queue, x.size()), x), 2 * transformErrorBound(s));
    destroyTransformApp(&app);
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

namespace {

// An application of one direction makes only that direction's Bluestein
// spectrum (and buffer), for an axis of one kernel and one of two.
TEST(BluesteinOneDirection, ForwardOnlyAndInverseOnly) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    DeviceFacts facts = deviceFactsAs(kVendorIdIntel, kLocal);
    for (uint64_t n : {47, 4099}) {
        DeviceSystem s{1, {n}, 1, S};
        std::vector<Complex> x = randomSignal(n, 3);
        for (int direction : {kForward, kInverse}) {
            DeviceBuffer buffer;
            ASSERT_TRUE(buffer.create(context, n * 8, S));
            TransformConfig c = baseConfig(s, &device, &context, &buffer);
            c.forwardOnly = direction == kForward;
            c.inverseOnly = direction == kInverse;
            TransformApp app{};
            ASSERT_EQ(createTransformAppWithFacts(&app, c, &facts), kResultSuccess) << n;
            EXPECT_EQ(app.bluesteinKernelForward[0] != nullptr, direction == kForward) << n;
            EXPECT_EQ(app.bluesteinKernelInverse[0] != nullptr, direction == kInverse) << n;
            buffer.write(queue, x);
            DispatchArgs args{};
            args.queue = &queue;
            EXPECT_EQ(dispatchTransform(&app, direction, &args), kResultSuccess) << n;
            clFinish(queue);
            EXPECT_LE(relativeL2(buffer.read(queue, n), fftwReference(s, x, direction)), transformErrorBound(s))
                << n << " direction " << direction;
            destroyTransformApp(&app);
        }
    }
}

}  // namespace

namespace {

// A strided Bluestein axis planned without the strided-group divisor splits its padded length
// (625 = 25 x 25) although one sequence of it would fit the local memory: the spectra must come
// from a transform split the same way.
TEST(BluesteinStridedAxis, NoGroupDivisorSplitsTheTablesAlike) {
    SPEKT_REQUIRE_DEVICE(env);
    for (Storage p : {S, D}) {
        DeviceSystem s{2, {4, 257}, 1, p};
        RoundErrors e = runRound(s, [](TransformConfig& c) {
            c.localMemorySize = 16384;
            c.stridedGroupDivisor = -1;
        });
        ASSERT_EQ(e.created, kResultSuccess) << describe(s);
        ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
        EXPECT_EQ(e.uploads[1], 2u) << describe(s);
        EXPECT_LE(e.forward, transformErrorBound(s)) << describe(s);
        EXPECT_LE(e.inverse, transformErrorBound(s)) << describe(s);
    }
}

}  // namespace

namespace {

// A caller's two-kernel threshold splits a Bluestein axis that one kernel would hold, on axis 0
// and on a strided axis: the spectra must come from a transform split the same way.
TEST(BluesteinSplitThreshold, TablesSplitAlike) {
    SPEKT_REQUIRE_DEVICE(env);
    const DeviceSystem systems[] = {{1, {1031}, 1, D}, {2, {4, 1031}, 1, D}};
    for (const DeviceSystem& s : systems) {
        RoundErrors e = runRound(s, [](TransformConfig& c) {
            c.localMemorySize = 160000;
            c.twoKernelThreshold = 1024;
        });
        ASSERT_EQ(e.created, kResultSuccess) << describe(s);
        ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
        EXPECT_EQ(e.uploads[s.dims - 1], 2u) << describe(s);
        EXPECT_LE(e.forward, transformErrorBound(s)) << describe(s);
        EXPECT_LE(e.inverse, transformErrorBound(s)) << describe(s);
    }
}

// A Bluestein axis `axis` of `s`, configured by `configure`, runs over two kernels, created,
// dispatched and within the bound both ways.
template <class Configure>
void expectSplitBluesteinRound(const DeviceSystem& s, uint64_t axis, Configure configure) {
    RoundErrors e = runRound(s, configure);
    ASSERT_EQ(e.created, kResultSuccess);
    ASSERT_EQ(e.dispatched, kResultSuccess);
    EXPECT_EQ(e.uploads[axis], 2u);
    EXPECT_EQ(e.algorithms & kUsesBluestein, kUsesBluestein);
    EXPECT_LE(e.forward, transformErrorBound(s));
    EXPECT_LE(e.inverse, transformErrorBound(s));
}

// The convolution of a split Bluestein axis multiplies the spectrum in the order its kernels
// leave it, so the spectrum's sub-application must split the padded length alike. With the
// strided-group rule switched off (-1, as cosine and sine axes have it) the sub-application used
// to take the rule anyway: one kernel where the axis took two (256 = 64 * 4), and every value
// came out wrong.
TEST(BluesteinSplitSpectrum, FollowsTheAxisStridedGroupRule) {
    SPEKT_REQUIRE_DEVICE(env);
    expectSplitBluesteinRound({2, {3, 94}, 1, S}, 1, [](TransformConfig& c) {
        c.localMemorySize = 2048;
        c.stridedGroupDivisor = -1;
    });
}

// A bound on a group's private values splits a Bluestein axis, whose first kernel also runs the
// inverse stages, where one kernel holds the plain padded-length transform of its spectra: the
// spectra must come from a transform split the same way. 4099 in double pads to 8232 (98 x 84);
// 6841 and 7727 pad to 16384, a power of two, whose budget used to escape the bound, and split
// as 256 x 64 (16379 with 512 KiB pads to 32768: 512 x 64). Before, creation stopped with 9.
struct PrivateBoundCase {
    DeviceSystem system;
    uint64_t localMemory;
};

const PrivateBoundCase kPrivateBoundCases[] = {
    {{1, {4099}, 1, D}, 1 << 20},
    {{1, {6841}, 1, D}, 1 << 20},
    {{1, {7727}, 2, D}, 1 << 20},
    {{1, {16379}, 1, D}, 1 << 19},
};

class BluesteinSplitByPrivateBound : public ::testing::TestWithParam<PrivateBoundCase> {};

TEST_P(BluesteinSplitByPrivateBound, TablesSplitAlike) {
    SPEKT_REQUIRE_DEVICE(env);
    const PrivateBoundCase& p = GetParam();
    expectSplitBluesteinRound(p.system, 0, [&p](TransformConfig& c) {
        c.localMemorySize = p.localMemory;
        c.groupPrivateBytes = 3 << 20;
    });
}

std::string privateBoundCaseName(const ::testing::TestParamInfo<PrivateBoundCase>& info) {
    const DeviceSystem& s = info.param.system;
    return std::to_string(s.lengths[0]) + (s.storage == D ? "Double" : "Single") + "Local" +
           std::to_string(info.param.localMemory >> 10) + "K";
}

INSTANTIATE_TEST_SUITE_P(Systems, BluesteinSplitByPrivateBound, ::testing::ValuesIn(kPrivateBoundCases),
                         privateBoundCaseName);

}  // namespace
