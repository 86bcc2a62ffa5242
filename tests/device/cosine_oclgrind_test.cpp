// Memory safety of the cosine and sine kernels of types I to III under oclgrind's simulated
// device, with data-race detection: one system of each kind on one kernel (two sequences packed
// in one where the kind packs), and split axes (Bluestein's among them) whose first and last
// kernels remap their reals.
// The buffer holds exactly the reals, so any access beyond them is reported.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/oclgrind_runner.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;

const RealToRealSystem kGrindCases[] = {
    {{2, {9, 3}, 1, S}, 1, false, 0, 0, false},
    {{1, {10}, 2, S}, 1, true, 0, 0, false},
    {{2, {12, 3}, 1, S}, 2, false, 0, 1, false},
    {{1, {11}, 2, S}, 2, true, 0, -1, false},
    {{2, {7, 2}, 1, S}, 3, false, 0, -1, false},
    {{1, {16}, 1, S}, 3, true, 0, 1, false},
    {{1, {256}, 1, S}, 2, true, 512, 0, false},
    {{1, {129}, 1, S}, 1, false, 512, 0, false},
    // Bluestein's padding split over two kernels (125 = 25 * 5) and over three on axis 1.
    {{1, {59}, 1, S}, 3, true, 512, 0, false},
    {{2, {3, 46}, 1, S}, 1, true, 512, 0, false},
};

// Run only under oclgrind, by the test below.
TEST(DISABLED_CosineUnderOclgrind, Systems) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    std::string name;
    ASSERT_TRUE(onOclgrindDevice(env->device, &name)) << "not on the simulator: " << name;
    for (const RealToRealSystem& s : kGrindCases) expectRealToRealWithinBound(s, runRealToRealRound(s));
}

TEST(CosineOclgrind, CosineKernelsAreMemorySafe) {
    if (!oclgrindInstalled()) GTEST_SKIP() << "oclgrind is not installed";
    expectCleanOclgrindRun("DISABLED_CosineUnderOclgrind.*", "spekt_cosine_oclgrind_");
}

}  // namespace
