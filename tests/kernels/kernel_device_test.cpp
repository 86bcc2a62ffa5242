// Generated kernels run on the device: each case builds one Spekt_main with
// plain OpenCL and compares its result with a long-double DFT. The bound on
// the relative L2 error is 8 * eps * log2(N) with eps of the compute or
// storage precision, whichever is coarser.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "common/ocl_test_env.h"
#include "kernel_fixture.h"

namespace {

double tolerance(const KernelCase& c) {
    double eps = c.precision == 2 ? DBL_EPSILON : FLT_EPSILON;
    return 8 * eps * std::log2((double)std::max<int64_t>(c.length, 2));
}

std::string describe(const KernelCase& c) {
    return "N=" + std::to_string(c.length) + " axis=" + std::to_string(c.axis) +
           " sequences=" + std::to_string(c.sequences) + " batch=" + std::to_string(c.batch) +
           " perGroup=" + std::to_string(c.perGroup) + " precision=" + std::to_string(c.precision) +
           " inverse=" + std::to_string(c.inverse) + " table=" + std::to_string(c.twiddleTable) +
           " shared=" + std::to_string(c.forceShared) + " push=" + std::to_string(c.pushOffsets) +
           " wide=" + std::to_string(c.wideIndexing) + " zero=[" + std::to_string(c.zeroStart) + "," +
           std::to_string(c.zeroEnd) + ")";
}

// Returns the error, or -1 after a failed assertion.
double runCase(const KernelCase& c) {
    GeneratedKernel k = generateKernel(c);
    EXPECT_EQ(k.status, 0) << describe(c);
    if (k.status != 0) return -1;
    std::vector<std::complex<double>> input = randomInput(k.elements, (unsigned)c.length);
    std::string error;
    std::vector<std::complex<double>> output = runKernel(c, k, input, &error);
    EXPECT_FALSE(output.empty()) << describe(c) << ": " << error << "\n" << k.source;
    if (output.empty()) return -1;
    double err = relativeError(output, referenceTransform(c, input));
    EXPECT_LT(err, tolerance(c)) << describe(c) << "\n" << (err > 1 ? k.source : std::string());
    return err;
}

// Lengths whose stages cover every radix and several stage combinations.
const int64_t kLengths[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,  18,  20,
                            21, 24, 25, 27, 30, 32, 36, 45, 49, 60, 64,  81,  96,  100, 121, 128, 169,
                            210, 243, 256, 343, 360, 512, 625, 1000, 1024, 1331, 2048, 2197, 4096};

}  // namespace

TEST(GeneratedKernelDevice, EveryRadixContiguousAndStrided) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int axis = 0; axis < 2; axis++)
        for (int64_t n : kLengths) {
            KernelCase c;
            c.length = n;
            c.axis = axis;
            c.sequences = axis == 0 ? 3 : 5;
            c.perGroup = axis == 0 ? 1 : 4;
            runCase(c);
        }
}
