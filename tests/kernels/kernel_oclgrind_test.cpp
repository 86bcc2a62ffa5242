// Memory safety of single generated kernels, one case per code path of the
// read, write, stages and exchanges (partial groups, several sequences per
// group, shared-memory paths, staged twiddles, register groups, zero
// regions), run on oclgrind's simulated device with data-race detection.
// oclgrind exits 0 even when it reports errors, so its log is read.
#include <gtest/gtest.h>

#include <string>

#include "common/ocl_test_env.h"
#include "common/oclgrind_runner.h"
#include "kernel_fixture.h"

namespace {

std::vector<KernelCase> grindCases() {
    std::vector<KernelCase> cases;
    auto add = [&cases](int64_t n, int axis, int64_t sequences, int64_t perGroup) -> KernelCase& {
        KernelCase c;
        c.length = n;
        c.axis = axis;
        c.sequences = sequences;
        c.perGroup = perGroup;
        c.separateOutput = 1;
        cases.push_back(c);
        return cases.back();
    };
    add(60, 0, 3, 1);                         // radix mix, registers direct
    add(12, 1, 5, 4);                         // strided, last group partly past the data
    add(16, 0, 10, 4).twiddleTable = 1;       // several sequences per group, table twiddles
    add(64, 0, 2, 1).multiplier = 2;          // register groups
    add(256, 0, 1, 1).twiddleTable = 1;       // twiddles staged in shared memory
    add(60, 0, 5, 2).forceStrided = 1;        // contiguous kernel, strided shared layout
    KernelCase& shared = add(20, 1, 3, 2);    // shared-memory read and write, zero region
    shared.forceShared = 1;
    shared.zeroStart = 3;
    shared.zeroEnd = 9;
    KernelCase& offsets = add(24, 0, 10, 4);  // push-constant offsets, other dimension's zero region
    offsets.pushOffsets = 1;
    offsets.inputOffsetElements = 3;
    offsets.outputOffsetElements = 5;
    offsets.dimensionZeroStart = 3;
    offsets.dimensionZeroEnd = 5;
    add(36, 0, 2, 1).precision = 2;           // double
    return cases;
}

}  // namespace

// Run only under oclgrind, by the test below.
TEST(DISABLED_KernelsUnderOclgrind, Cases) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    std::string name;
    ASSERT_TRUE(onOclgrindDevice(env->device, &name)) << "not on the simulator: " << name;
    for (KernelCase c : grindCases()) {
        c.localMemory = 32768;  // the simulator's local memory
        GeneratedKernel k = generateKernel(c);
        ASSERT_EQ(k.status, 0);
        std::vector<std::complex<double>> input = randomInput(k.elements, 7);
        std::string error;
        std::vector<std::complex<double>> output = runKernel(c, k, input, &error);
        ASSERT_FALSE(output.empty()) << error;
        EXPECT_LE(relativeL2(output, expectedOutput(c, input)),
                  transformErrorBound(storedPrecision(c), c.length))
            << "N=" << c.length << " axis " << c.axis;
    }
}

TEST(GeneratedKernelOclgrind, NoInvalidAccessRaceOrDivergentBarrier) {
    if (!oclgrindInstalled()) GTEST_SKIP() << "oclgrind is not installed";
    expectCleanOclgrindRun("DISABLED_KernelsUnderOclgrind.*", "spekt_kernel_oclgrind_");
}
