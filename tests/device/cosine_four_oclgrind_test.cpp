// Memory safety of the type-IV kernels under oclgrind's simulated device, with data-race
// detection: an even-length cosine system on both axes of a 2-D system (pairs of reals, the
// contiguous and the strided walk), an odd-length sine system with packed pairs and an odd
// sequence count, one even and one odd system split over two kernels, and Bluestein's padding. The buffers hold exactly the data, so any access beyond it is reported.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "common/oclgrind_runner.h"
#include "real_to_real_harness.h"

namespace {

const RealToRealSystem kGrindSystems[] = {
    {{2, {12, 6}, 1, Storage::Single}, 4, false, 0, 1, false},
    {{1, {15}, 3, Storage::Single}, 4, true, 0, -1, false},
    // Split over two kernels: the memory access of the first and the last kernel.
    {{1, {2048}, 1, Storage::Single}, 4, false, 4096, 1, false},
    {{1, {1215}, 1, Storage::Single}, 4, true, 4096, -1, false},
    // Bluestein's padding of the half length 47, forward plan only (its stages run inverse).
    {{1, {94}, 2, Storage::Single}, 4, false, 0, 1, true},
};

// Run only under oclgrind, by the test below.
TEST(DISABLED_CosineFourUnderOclgrind, Systems) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    std::string name;
    ASSERT_TRUE(onOclgrindDevice(env->device, &name)) << "not on the simulator: " << name;
    for (const RealToRealSystem& s : kGrindSystems) expectRealToRealWithinBound(s, runRealToRealRound(s));
}

TEST(CosineFourOclgrind, TypeFourKernelsAreMemorySafe) {
    if (!oclgrindInstalled()) GTEST_SKIP() << "oclgrind is not installed";
    expectCleanOclgrindRun("DISABLED_CosineFourUnderOclgrind.*", "spekt_cosine_four_oclgrind_");
}

}  // namespace
