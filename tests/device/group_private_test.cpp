// Axes whose one-kernel work-group would keep more private values than a CPU driver's worker
// thread has stack for: PoCL kept them on the 8 MiB default stack and the process died with
// SIGSEGV inside the driver. This test program leaves the thread stacks as they are (unlike the
// console program), so such a crash fails the test; the planner now splits these axes, and the
// results match FFTW. Axes whose kernel runs in vector lanes, in a group of few items, keep their
// one kernel on the same stacks.
#include <gtest/gtest.h>

#include <pthread.h>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "device_harness.h"
#include "real_to_real_harness.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;

// The stack the driver's worker threads get: the C library's default.
size_t defaultThreadStackBytes() {
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0) return 0;
    size_t bytes = 0;
    pthread_attr_getstacksize(&attr, &bytes);
    pthread_attr_destroy(&attr);
    return bytes;
}

void expectDefaultStacks() { EXPECT_LE(defaultThreadStackBytes(), 8 * kMiB) << "the crash would not show"; }

// 21269 is padded to 42875 points: one kernel was one group of 2859 items.
TEST(GroupPrivateBound, BluesteinAxisMatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    expectDefaultStacks();
    const DeviceSystem s = {1, {21269}, 1, S};
    RoundErrors e = runRound(s);
    ASSERT_EQ(e.created, kResultSuccess) << describe(s);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
    EXPECT_GE(e.uploads[0], 2u) << describe(s);
    EXPECT_LE(e.forward, transformErrorBound(s)) << describe(s);
    EXPECT_LE(e.inverse, transformErrorBound(s)) << describe(s);
}

// With the caller's 1 MiB of local memory: type I at 32770 transforms 65538 = 198 * 331 (Rader's
// prime 331 by an inner FFT) in a group of 3641 items; type IV at 59049 in double in a group of
// 3281 items; type II at 21269 pads to 42875 points for Bluestein's algorithm, one kernel of
// which crashed like the complex axis.
const RealToRealSystem kCosineSystems[] = {
    {{1, {32770}, 1, S}, 1, false, kMiB, 0, false},
    {{1, {59049}, 1, D}, 4, false, kMiB, 0, false},
    {{1, {21269}, 1, S}, 2, false, kMiB, 0, false},
};

class GroupPrivateCosine : public ::testing::TestWithParam<RealToRealSystem> {};

TEST_P(GroupPrivateCosine, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    expectDefaultStacks();
    const RealToRealSystem& s = GetParam();
    RealToRealErrors e = runRealToRealRound(s);
    expectRealToRealWithinBound(s, e);
    EXPECT_GE(e.uploads[0], 2u) << describe(s);
}

std::string caseName(const ::testing::TestParamInfo<RealToRealSystem>& info) {
    return testName(describe(info.param));
}

INSTANTIATE_TEST_SUITE_P(Systems, GroupPrivateCosine, ::testing::ValuesIn(kCosineSystems), caseName);

// Axes whose estimate is above the caller's bound while the kernel a CPU device runs in vector
// lanes has a group of few items: they keep one kernel and match FFTW. The local memory is fixed,
// so the lanes fit alike on every device.
struct ShapedGroupSystem {
    DeviceSystem system;
    uint64_t callerBound;  // 0 = the device's
    int64_t lanes;     // laneVectorWidth
    uint64_t kernels;  // of axis 0
};

const ShapedGroupSystem kShapedGroupSystems[] = {
    {{1, {16384}, 2, S}, 256 * 1024, 8, 1},
    {{1, {4096}, 3, D}, 256 * 1024, 8, 1},
    {{1, {1024}, 7, D}, 16 * 1024, 8, 1},
    {{2, {2048, 3}, 1, S}, 64 * 1024, 8, 1},
    {{1, {32768}, 2, D}, 0, 8, 1},  // the device's bound
};

class GroupPrivateShaped : public ::testing::TestWithParam<ShapedGroupSystem> {};

TEST_P(GroupPrivateShaped, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    expectDefaultStacks();
    const ShapedGroupSystem& k = GetParam();
    RoundErrors e = runRound(k.system, [&k](TransformConfig& c) {
        c.localMemorySize = kMiB;
        c.groupPrivateBytes = k.callerBound;
        c.laneVectorWidth = k.lanes;
        c.normalizeInverse = 1;
    });
    expectRoundWithinBound(k.system, e);
    EXPECT_EQ(e.uploads[0], k.kernels) << describe(k.system);
    EXPECT_EQ(e.laneVectors, k.lanes) << describe(k.system);
}

std::string shapedName(const ::testing::TestParamInfo<ShapedGroupSystem>& info) {
    return testName(describe(info.param.system) + "_bound_" + std::to_string(info.param.callerBound));
}

INSTANTIATE_TEST_SUITE_P(Systems, GroupPrivateShaped, ::testing::ValuesIn(kShapedGroupSystems), shapedName);

}  // namespace
