// Cosine and sine transforms of type IV against FFTW's REDFT11 and RODFT11: forward, inverse
// (the same kind) and the round trip, which multiplies by 2N on every axis. The lengths 2 to 20
// run forward only (one compilation each); the table runs both directions for the even and the
// odd method, packed and not, on every axis of 1-D to 3-D systems, both twiddle modes, one case
// of each path. Longer sweeps, and more systems of the same paths, are in cosine_four_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "real_harness.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr Storage H = Storage::Half;
constexpr int64_t kTable = 1;
constexpr int64_t kComputed = -1;
constexpr bool kCos = false;
constexpr bool kSin = true;

struct FourCase {
    RealToRealSystem system;
    bool packed;  // axis 0 packs two sequences in one complex sequence (odd lengths only)
};

// Local memory is fixed where a length would need two kernels on a smaller device.
const FourCase kCases[] = {
    // The smallest lengths: one element per half (N = 2) and the odd N = 3.
    {{{1, {2}, 1, S}, 4, kCos, 0, 0, false}, false},
    {{{1, {3}, 2, S}, 4, kSin, 0, 0, false}, true},
    // Powers of two and composites, both twiddle modes.
    {{{1, {1024}, 2, S}, 4, kCos, 0, kTable, false}, false},
    {{{1, {4096}, 1, D}, 4, kCos, 65536, kComputed, false}, false},
    {{{1, {1000}, 4, S}, 4, kSin, 0, kTable, false}, false},
    {{{1, {999}, 2, S}, 4, kCos, 0, kTable, false}, true},
    {{{1, {999}, 3, DC}, 4, kSin, 0, kComputed, false}, true},
    {{{1, {106}, 1, D}, 4, kCos, 0, 0, false}, false},  // half length 53: a Rader stage
    {{{1, {53}, 2, D}, 4, kSin, 0, 0, false}, true},
    // Bluestein's padding (half length 47): the multi-kernel form, never packed.
    {{{1, {94}, 2, D}, 4, kCos, 0, 0, false}, false},
    // A strided Bluestein axis on one kernel (1031 pads to 2187), the odd and the even method.
    {{{2, {4, 1031}, 1, D}, 4, kCos, 160000, kComputed, false}, false},
    {{{2, {2, 2062}, 1, D}, 4, kSin, 160000, kTable, false}, false},
    // A batch of packed pairs with an odd count.
    {{{1, {63}, 5, D}, 4, kCos, 0, 0, false}, true},
    // Half storage (single compute), both methods.
    {{{1, {64}, 2, H}, 4, kCos, 0, 0, false}, false},
    {{{1, {45}, 3, H}, 4, kSin, 0, 0, false}, true},
    // Every axis of 2-D and 3-D systems.
    {{{2, {16, 12}, 2, S}, 4, kCos, 0, kComputed, false}, false},
    {{{2, {9, 15}, 1, D}, 4, kSin, 0, kTable, false}, true},
    {{{3, {7, 5, 9}, 2, S}, 4, kSin, 0, kComputed, false}, true},
};

void PrintTo(const FourCase& c, std::ostream* os) { *os << describe(c.system); }

std::string caseName(const RealToRealSystem& s) {
    return testName(describe(s));
}

class CosineFourTable : public ::testing::TestWithParam<FourCase> {};

TEST_P(CosineFourTable, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const FourCase& c = GetParam();
    RealToRealErrors e = runRealToRealRound(c.system);
    expectRealToRealWithinBound(c.system, e);
    for (uint64_t a = 0; a < c.system.shape.dims; a++) EXPECT_EQ(e.uploads[a], 1u) << describe(c.system);
    EXPECT_EQ(e.packed, c.packed) << describe(c.system);
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param.system); });

// Every length from 2 to 20, forward only, three sequences (an odd count of packed pairs): the
// cosine for lengths 0 and 1 mod 4, the sine for 2 and 3 mod 4, so each kind meets both methods
// and a Rader length of the odd one, 17 and 19 (cosine_four_long.cpp runs both kinds at every
// length to 200).
class CosineFourLengths : public ::testing::TestWithParam<uint64_t> {};

TEST_P(CosineFourLengths, MatchFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const uint64_t n = GetParam();
    RealToRealSystem s{{1, {n}, 3, D}, 4, n % 4 >= 2, 0, 0, true};
    RealToRealErrors e = runRealToRealRound(s);
    expectRealToRealWithinBound(s, e);
    EXPECT_EQ(e.uploads[0], 1u) << describe(s);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CosineFourLengths, ::testing::Range<uint64_t>(2, 21));

TEST(CosineFour, NormalizedInverseDividesByTwiceTheLengths) {
    SPEKT_REQUIRE_DEVICE(env);
    RealToRealSystem s{{2, {12, 5}, 1, S}, 4, kCos, 0, 0, false};
    expectRealToRealWithinBound(s, runRealToRealRound(s, [](TransformConfig& c) { c.normalizeInverse = 1; }));
}

// Out of place: the forward transform reads the separate input buffer and leaves it unchanged.
TEST(CosineFour, SeparateInputBufferStaysUnchanged) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    for (uint64_t n : {64, 45}) {
        RealToRealSystem s{{2, {n, 6}, 2, S}, 4, n % 2 == 1, 0, 0, true};
        const uint64_t count = systemElements(s.shape);
        DeviceBuffer in, out;
        ASSERT_TRUE(in.create(context, count * sizeof(float), S) && out.create(context, count * sizeof(float), S));
        TransformConfig c = baseConfig(s.shape, &device, &context, &out);
        if (s.sine) c.sineTransformType = 4;
        else c.cosineTransformType = 4;
        c.forwardOnly = 1;
        c.separateInputBuffer = 1;
        c.inputBuffer = &in.mem;
        c.inputBufferSizes = &in.bytes;
        TransformApp app{};
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess) << describe(s);
        const std::vector<double> x = randomReals(count, 5);
        ASSERT_TRUE(writeScalars(queue, in.mem, x, S));
        DispatchArgs args{};
        args.queue = &queue;
        EXPECT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess) << describe(s);
        clFinish(queue);
        EXPECT_LE(relativeL2(readScalars(queue, out.mem, count, S), fftwRealToReal(s, x, false)),
                  transformErrorBound(s.shape))
            << describe(s);
        EXPECT_EQ(readScalars(queue, in.mem, count, S), x) << describe(s);
        destroyTransformApp(&app);
    }
}

}  // namespace
