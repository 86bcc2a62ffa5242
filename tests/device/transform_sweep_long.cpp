// Long sweep: every 1-D length from 2 to 4096 whose prime factors are all radices (at most 13),
// single and double precision, forward and inverse against FFTW.
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "device_harness.h"

namespace {

constexpr uint64_t kLargestLength = 4096;
constexpr uint64_t kLargestRadixPrime = 13;

bool radixLength(uint64_t n) {
    for (uint64_t p = 2; p <= kLargestRadixPrime; p++)
        while (n % p == 0) n /= p;
    return n == 1;
}

void sweep(Storage storage) {
    for (uint64_t n = 2; n <= kLargestLength; n++) {
        if (!radixLength(n)) continue;
        DeviceSystem s{1, {n}, 1, storage};
        RoundErrors e = runRound(s);
        ASSERT_EQ(e.created, kResultSuccess) << describe(s);
        ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
        double bound = transformErrorBound(storedPrecision(storage), n);
        EXPECT_LE(e.forward, bound) << describe(s);
        EXPECT_LE(e.inverse, bound) << describe(s);
    }
}

TEST(TransformSweep, EveryRadixLengthSingle) {
    SPEKT_REQUIRE_DEVICE(env);
    sweep(Storage::Single);
    printf("largest relative L2 error, single: %.3e\n", largestNotedError(Storage::Single));
}

TEST(TransformSweep, EveryRadixLengthDouble) {
    SPEKT_REQUIRE_DEVICE(env);
    sweep(Storage::Double);
    printf("largest relative L2 error, double: %.3e\n", largestNotedError(Storage::Double));
}

}  // namespace
