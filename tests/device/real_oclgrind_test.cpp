// Memory safety of the real-transform kernels under oclgrind's simulated device, with data-race
// detection: the complex-to-real packing of M = 21, 22 and 33, whose last pass runs past M (the
// mirrored loads must not reach before the sdata row), one system of each method, in place and
// out of place. The buffers hold exactly the data, so any access beyond it is reported.
#include <gtest/gtest.h>

#include <string>

#include "common/ocl_test_env.h"
#include "common/oclgrind_runner.h"
#include "real_harness.h"

namespace {

struct GrindCase {
    const char* name;
    RealSystem system;
    RealMethod method;
};

const GrindCase kGrindCases[] = {
    {"packing M = 21", {{1, {21}, 4, Storage::Single}, RealLayout::InPlace, 0}, RealMethod::InKernelPacked},
    {"packing M = 22", {{1, {22}, 4, Storage::Single}, RealLayout::OutOfPlace, 0}, RealMethod::InKernelPacked},
    {"packing M = 33, odd count", {{1, {33}, 3, Storage::Single}, RealLayout::InPlace, 0}, RealMethod::InKernelPacked},
    {"one sequence", {{1, {16}, 1, Storage::Single}, RealLayout::OutOfPlace, 0}, RealMethod::InKernel},
    {"2-D packed", {{2, {12, 5}, 1, Storage::Single}, RealLayout::InPlace, 0}, RealMethod::InKernelPacked},
    {"extra kernel", {{1, {128}, 2, Storage::Single}, RealLayout::InPlace, 512}, RealMethod::ExtraKernel},
    {"extra kernel, N/2 odd", {{2, {100, 3}, 1, Storage::Single}, RealLayout::OutOfPlace, 512},
     RealMethod::ExtraKernel},
    {"extra kernel reading a separate input", {{1, {64}, 2, Storage::Single}, RealLayout::SeparateBoth, 256},
     RealMethod::ExtraKernel},
};

// Run only under oclgrind, by the test below.
TEST(DISABLED_RealUnderOclgrind, Systems) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    std::string name;
    ASSERT_TRUE(onOclgrindDevice(env->device, &name)) << "not on the simulator: " << name;
    for (const GrindCase& g : kGrindCases) {
        RealRoundErrors e = runRealRound(g.system);
        expectRealRoundWithinBound(g.system, e);
        EXPECT_EQ(static_cast<int>(e.method), static_cast<int>(g.method)) << g.name;
    }
}

TEST(RealOclgrind, RealKernelsAreMemorySafe) {
    if (!oclgrindInstalled()) GTEST_SKIP() << "oclgrind is not installed";
    expectCleanOclgrindRun("DISABLED_RealUnderOclgrind.*", "spekt_real_oclgrind_");
}

}  // namespace
