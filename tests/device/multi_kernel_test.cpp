// Axes split over two and three kernels, against FFTW in both directions: powers of two and
// composite lengths, strided multi-kernel axes of 2-D and 3-D systems, batches, normalisation,
// precisions, both twiddle modes and both table modes between kernels. Each case fixes the local
// memory, so the split (checked as well) is the same on every device. More systems of the same
// paths run in multi_kernel_long.cpp.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "multi_kernel_cases.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr Storage DC = Storage::DoubleCompute;
constexpr int64_t kTables = 1;
constexpr int64_t kComputed = -1;

// {system, local memory, split axis, its kernels, twiddleTableMode, twiddleTable4Step, normalize}
const MultiKernelCase kCases[] = {
    // Powers of two: 128 x 64, 16 x 64 x 8.
    {{1, {8192}, 1, S}, 16384, 0, 2, 0, 0, false},
    {{1, {8192}, 3, D}, 16384, 0, 2, 0, 0, true},
    {{1, {8192}, 1, DC}, 16384, 0, 2, 0, 0, false},
    {{1, {8192}, 2, S}, 2048, 0, 3, 0, 0, true},
    // Twiddles between the kernels: tables, computed, tables only inside the kernels.
    {{1, {8192}, 2, S}, 16384, 0, 2, kTables, kTables, false},
    {{1, {8192}, 1, S}, 16384, 0, 2, kComputed, 0, false},
    {{1, {8192}, 1, S}, 16384, 0, 2, kTables, kComputed, true},
    {{1, {8192}, 1, D}, 2048, 0, 3, kComputed, 0, false},
    // Composite lengths: 3^9 on two kernels; 5^6 and 2^3 3 11 13 on three.
    {{1, {19683}, 1, D}, 16384, 0, 2, 0, 0, false},
    {{1, {15625}, 1, S}, 4096, 0, 3, 0, 0, false},
    {{1, {3432}, 1, S}, 2048, 0, 3, kComputed, 0, false},
    // Strided multi-kernel axes and an axis 0 split inside 2-D and 3-D systems.
    {{2, {4, 8192}, 2, D}, 16384, 1, 2, kComputed, 0, true},
    {{3, {3, 5, 8192}, 1, D}, 4096, 2, 3, 0, 0, false},
    {{3, {8192, 3, 5}, 1, S}, 16384, 0, 2, 0, 0, true},
};

class MultiKernel : public ::testing::TestWithParam<MultiKernelCase> {};

TEST_P(MultiKernel, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, MultiKernel, ::testing::ValuesIn(kCases), multiKernelCaseName);

}  // namespace
