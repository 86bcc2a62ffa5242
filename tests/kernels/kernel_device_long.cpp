// The long sweep of single generated kernels: every length from 2 to 4096
// whose factors are all direct radices, on the contiguous and the strided
// axis, with computed and table twiddles in turn. Same bound as the default
// tests: the shared error bound (common/error_bound.h) against FFTW in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/ocl_test_env.h"
#include "kernel_fixture.h"

namespace {

bool smoothLength(int64_t n) {
    for (int64_t p : {2, 3, 5, 7, 11, 13})
        while (n % p == 0) n /= p;
    return n == 1;
}

std::vector<int64_t> smoothLengths() {
    std::vector<int64_t> lengths;
    for (int64_t n = 2; n <= 4096; n++)
        if (smoothLength(n)) lengths.push_back(n);
    return lengths;
}

class EverySmoothLength : public ::testing::TestWithParam<int64_t> {};

}  // namespace

// One case per length (so a parallel run spreads them): the axis, the
// twiddle source and the direction alternate with the length's index.
TEST_P(EverySmoothLength, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const int64_t n = GetParam();
    std::vector<int64_t> all = smoothLengths();
    const int64_t index = std::find(all.begin(), all.end(), n) - all.begin();
    KernelCase c;
    c.length = n;
    c.axis = index % 2;
    c.sequences = c.axis == 0 ? 2 : 3;
    c.perGroup = c.axis == 0 ? 1 : 2;
    c.twiddleTable = (index / 2) % 2;
    c.inverse = (index / 4) % 2;
    GeneratedKernel k = generateKernel(c);
    ASSERT_EQ(k.status, 0);
    std::vector<std::complex<double>> input = randomInput(k.elements, (unsigned)n);
    std::string error;
    std::vector<std::complex<double>> output = runKernel(c, k, input, &error);
    ASSERT_FALSE(output.empty()) << error;
    EXPECT_LE(relativeL2(output, referenceTransform(c, input)), transformErrorBound(storedPrecision(c), n))
        << "axis " << c.axis << " table " << c.twiddleTable << " inverse " << c.inverse;
}

INSTANTIATE_TEST_SUITE_P(Lengths, EverySmoothLength, ::testing::ValuesIn(smoothLengths()),
                         [](const ::testing::TestParamInfo<int64_t>& info) {
                             return "N" + std::to_string(info.param);
                         });
