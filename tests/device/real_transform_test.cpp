// Real-to-complex and complex-to-real transforms against FFTW's r2c and c2r: forward, inverse and
// the round trip c2r(r2c(x)) = N x, each within the shared error bound, for a table of systems
// that takes every path of both methods. The exhaustive sweeps, and more systems of the same
// paths, are in real_transform_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr RealLayout IP = RealLayout::InPlace;
constexpr RealLayout OP = RealLayout::OutOfPlace;
constexpr RealMethod K = RealMethod::InKernel;
constexpr RealMethod KP = RealMethod::InKernelPacked;
constexpr RealMethod X = RealMethod::ExtraKernel;

struct RealCase {
    RealSystem system;
    RealMethod method;  // the path the case is there for
};

// Local memory is fixed wherever the method depends on it: an even length above the shared
// capacity goes through the half-length transform and the extra kernel.
const RealCase kCases[] = {
    // In the kernel, one sequence per complex sequence: odd and even, one thread or several.
    {{{1, {2}, 1, S}, IP, 0}, K},
    {{{1, {15}, 1, S}, OP, 0}, K},
    {{{1, {64}, 1, D}, IP, 0}, K},
    {{{1, {1000}, 1, DC}, OP, 0}, K},
    // Two sequences packed in one: the complex-to-real packing of M = 21, 22, 33 reads the
    // mirrored element of a pass that runs past M (the negative sdata index it must not use).
    {{{1, {21}, 5, D}, IP, 0}, KP},
    {{{1, {22}, 4, S}, OP, 0}, KP},
    {{{1, {33}, 3, D}, OP, 0}, KP},
    {{{1, {96}, 7, DC}, IP, 0}, KP},
    // Other axes complex, odd and even counts of sequences.
    {{{2, {9, 7}, 2, S}, IP, 0}, KP},
    {{{2, {30, 12}, 1, D}, OP, 0}, KP},
    // Half-length complex transform and the extra kernel: N a multiple of 4 and not.
    {{{1, {1024}, 3, S}, IP, 4096}, X},
    {{{1, {1000}, 1, S}, OP, 4096}, X},
    {{{2, {240, 6}, 2, S}, IP, 1024}, X},
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << describe(c.system); }

class RealTable : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTable, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealCase& c = GetParam();
    RealRoundErrors e = runRealRound(c.system);
    expectRealRoundWithinBound(c.system, e);
    EXPECT_EQ(static_cast<int>(e.method), static_cast<int>(c.method)) << describe(c.system);
}

std::string caseName(const ::testing::TestParamInfo<RealCase>& info) {
    return testName(describe(info.param.system));
}

INSTANTIATE_TEST_SUITE_P(Systems, RealTable, ::testing::ValuesIn(kCases), caseName);

TEST(RealTransform, NormalizedInverseDividesByTheLength) {
    SPEKT_REQUIRE_DEVICE(env);
    RealSystem inKernel{{2, {12, 5}, 1, S}, IP, 0};
    expectRealRoundWithinBound(inKernel, runRealRound(inKernel, [](TransformConfig& c) { c.normalizeInverse = 1; }));
    RealSystem extra{{1, {256}, 2, S}, OP, 1024};
    expectRealRoundWithinBound(extra, runRealRound(extra, [](TransformConfig& c) { c.normalizeInverse = 1; }));
}

// Half storage (reals and spectra kept in half precision, computed in single) and double-double
// compute with double storage, both methods. Reals stored in double-double are refused.
TEST(RealTransform, HalfStorageAndDoubleDoubleCompute) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem half[] = {
        {{1, {30}, 4, Storage::Half}, OP, 0},
        {{1, {128}, 2, Storage::Half}, IP, 512},
    };
    for (const RealSystem& s : half) expectRealRoundWithinBound(s, runRealRound(s));
    auto doubleDoubleCompute = [](TransformConfig& c) {
        c.precisionDouble = 0;
        c.precisionDoubleDoubleCompute = 1;
    };
    const RealSystem doubleDouble[] = {
        {{1, {30}, 4, D}, OP, 0},
        {{2, {48, 3}, 1, D}, IP, 1024},
    };
    for (const RealSystem& s : doubleDouble) expectRealRoundWithinBound(s, runRealRound(s, doubleDoubleCompute));
    DeviceSystem stored{1, {16}, 1, D};
    DeviceBuffer buffer;
    cl_device_id device = env->device;
    cl_context context = env->context;
    ASSERT_TRUE(buffer.create(context, (16 / 2 + 1) * 32, D));
    TransformConfig c = baseConfig(stored, &device, &context, &buffer);
    c.realToComplex = 1;
    c.precisionDouble = 0;
    c.precisionDoubleDouble = 1;
    TransformApp app{};
    EXPECT_EQ(createTransformApp(&app, c), kResultNotSupportedYet);
    destroyTransformApp(&app);
}

TEST(RealTransform, PackingSwitchedOffComputesTheSame) {
    SPEKT_REQUIRE_DEVICE(env);
    RealSystem s{{1, {24}, 4, D}, IP, 0};
    RealRoundErrors e = runRealRound(s, [](TransformConfig& c) { c.noTwoForOnePacking = 1; });
    expectRealRoundWithinBound(s, e);
    EXPECT_EQ(static_cast<int>(e.method), static_cast<int>(K));
}

// Axes split over several kernels, run wherever the complex transform of the split length runs
// (refused with it otherwise): even lengths through the extra kernel after a split half length,
// odd ones with the real step inside the split kernels (the inverse's first kernel reads the
// half spectrum mirrored, the forward's last writes only the half spectrum), on two and three
// kernels (a 2-D system in real_transform_long.cpp).
TEST(RealTransform, SplitAxes) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem halfSplit[] = {
        {{1, {4096}, 2, S}, RealLayout::SeparateBoth, 4096},
    };
    for (const RealSystem& s : halfSplit) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0] / 2);
    const RealSystem inKernelSplit[] = {
        {{1, {1215}, 2, D}, OP, 4096},
        {{1, {19683}, 1, S}, RealLayout::SeparateInput, 2048},
    };
    for (const RealSystem& s : inKernelSplit) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0]);
}

// Lengths with Rader stages and with Bluestein's padding (read and write limits in the packing and
// unpacking), run wherever the complex transform of the length runs (refused with it otherwise);
// more of them in real_transform_long.cpp.
TEST(RealTransform, RaderAndBluesteinLengths) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem cases[] = {
        {{1, {34}, 3, S}, IP, 0},
        {{1, {47}, 4, S}, IP, 0},
        {{1, {202}, 1, D}, OP, 0},
    };
    for (const RealSystem& s : cases) expectRealRoundUnlessComplexRefused(s, s.shape.lengths[0]);
}

std::vector<uint8_t> gImage;

// Applications created from a saved image, of both methods, compute what the built ones do.
TEST(RealTransform, ApplicationsFromAnImage) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem cases[] = {
        {{1, {30}, 4, S}, IP, 0},
        {{2, {64, 3}, 1, S}, OP, 256},
    };
    for (const RealSystem& s : cases) {
        gImage = realApplicationImage(s);
        ASSERT_FALSE(gImage.empty()) << describe(s);
        RealRoundErrors e = runRealRound(s, [](TransformConfig& c) {
            c.loadImage = 1;
            c.imageData = gImage.data();
            c.imageSize = gImage.size();
        });
        expectRealRoundWithinBound(s, e);
    }
}

// Each direction reading a separate input buffer, writing a separate output buffer, or both, with
// the default strides; both methods, packed and not.
TEST(RealTransform, SeparateInputAndOutputBuffers) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem cases[] = {
        {{1, {20}, 3, S}, RealLayout::SeparateInput, 0},
        {{2, {9, 4}, 1, D}, RealLayout::SeparateOutput, 0},
        {{1, {36}, 1, S}, RealLayout::SeparateBoth, 0},
        {{1, {128}, 2, S}, RealLayout::SeparateInput, 512},
        {{2, {64, 3}, 1, S}, RealLayout::SeparateOutput, 256},
        {{1, {100}, 2, D}, RealLayout::SeparateBoth, 1024},
    };
    for (const RealSystem& s : cases) expectRealRoundWithinBound(s, runRealRound(s));
}

// Zero regions in the reals (read as zeros, left alone by the inverse) and in the spectrum (left
// alone by the forward transform, read as zeros by the inverse), of axis 0 and of axis 1, whose
// region in the reals splits sequences that would otherwise be packed in pairs.
TEST(RealTransform, ZeroRegions) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem cases[] = {
        {{1, {24}, 3, S}, IP, 0, {5, 11, false, 0}},
        {{2, {15, 4}, 1, D}, OP, 0, {0, 4, true, 0}},
        {{1, {64}, 2, S}, IP, 256, {6, 20, false, 0}},
        {{2, {12, 6}, 1, S}, IP, 0, {2, 5, false, 1}},
        {{3, {10, 6, 3}, 1, S}, OP, 0, {2, 5, true, 1}},
    };
    for (const RealSystem& s : cases) expectRealRoundWithinBound(s, runRealRound(s));
}

// The extra kernel's half-length transform holds the reals in pairs and no spectrum: a zero
// region that splits a pair, or one in the spectrum, is refused.
TEST(RealTransform, ZeroRegionsTheExtraKernelCannotKeepAreRefused) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealSystem cases[] = {
        {{1, {64}, 2, S}, IP, 256, {5, 20, false, 0}},
        {{1, {64}, 2, S}, IP, 256, {6, 21, false, 0}},
        {{1, {64}, 2, S}, IP, 256, {6, 20, true, 0}},
    };
    for (const RealSystem& s : cases) EXPECT_EQ(runRealRound(s).created, kResultNotSupportedYet) << describe(s);
}

}  // namespace
