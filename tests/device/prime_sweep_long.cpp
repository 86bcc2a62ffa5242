// Long sweep: every length from 2 to 4096, single and double precision,
// forward and inverse against FFTW, planned on AMD's vendor row (256 KiB
// of local memory, work-groups of up to 256), which reaches all four ways
// of computing a length: radix stages only, Rader by an inner FFT, Rader by
// multiplication and Bluestein's algorithm. Each test takes one block of
// lengths so that ctest runs the blocks side by side; each prints the worst
// relative L2 error / bound per way and precision of its block. Then the
// large primes of Bluestein's algorithm over several kernels, and more
// systems of the paths prime_length_test.cpp runs once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "common/ocl_test_env.h"
#include "core/vendor_ids.h"
#include "device_harness.h"
#include "prime_cases.h"

using namespace spekt::internal;

namespace {

constexpr uint64_t kFirstLength = 2;
constexpr uint64_t kLastLength = 4096;
constexpr uint64_t kBlockLengths = 32;
constexpr int kBlocks = (int)((kLastLength - kFirstLength + kBlockLengths) / kBlockLengths);
constexpr uint64_t kSweepLocalMemory = 262144;
constexpr uint64_t kSweepGroupLimit = 256;

const char* const kWays[] = {"radix", "rader-fft", "rader-multiply", "bluestein"};

// The way that decides a length's accuracy: Bluestein before Rader by
// multiplication before Rader by an inner FFT.
int wayOf(uint32_t algorithms) {
    if (algorithms & kUsesBluestein) return 3;
    if (algorithms & kUsesRaderMultiply) return 2;
    if (algorithms & kUsesRaderFft) return 1;
    return 0;
}

class PrimeSweep : public ::testing::TestWithParam<int> {};

TEST_P(PrimeSweep, EveryLengthOfTheBlock) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceFacts facts = deviceFactsAs(kVendorIdAmd, kSweepLocalMemory, kSweepGroupLimit);
    double worst[2][4] = {};
    int count[2][4] = {};
    uint64_t first = kFirstLength + (uint64_t)GetParam() * kBlockLengths;
    uint64_t last = std::min(kLastLength, first + kBlockLengths - 1);
    for (int precision = 0; precision < 2; precision++) {
        Storage storage = precision ? Storage::Double : Storage::Single;
        for (uint64_t n = first; n <= last; n++) {
            DeviceSystem s{1, {n}, 1, storage};
            RoundErrors e = runRound(s, nullptr, &facts);
            ASSERT_EQ(e.created, kResultSuccess) << describe(s);
            ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
            double bound = transformErrorBound(s);
            EXPECT_LE(e.forward, bound) << describe(s);
            EXPECT_LE(e.inverse, bound) << describe(s);
            int way = wayOf(e.algorithms);
            worst[precision][way] = std::max(worst[precision][way], std::max(e.forward, e.inverse) / bound);
            count[precision][way]++;
        }
    }
    for (int precision = 0; precision < 2; precision++)
        for (int way = 0; way < 4; way++)
            if (count[precision][way] > 0)
                printf("sweep %llu-%llu %s %s: lengths %d worst error/bound %.3f\n", (unsigned long long)first,
                       (unsigned long long)last, precision ? "double" : "single", kWays[way], count[precision][way],
                       worst[precision][way]);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PrimeSweep, ::testing::Range(0, kBlocks));

}  // namespace

namespace {

// The large primes and a composite with one: Bluestein's algorithm over
// two and three kernels, single and double.
const DeviceSystem kLargePrimes[] = {
    {1, {4099}, 1, Storage::Double},
    {1, {4099 * 8}, 1, Storage::Single},
    {1, {4099 * 8}, 1, Storage::Double},
    {1, {65537}, 1, Storage::Single},
    {1, {65537}, 1, Storage::Double},
    {1, {1000003}, 1, Storage::Single},
    {1, {1000003}, 1, Storage::Double},
    {2, {4099, 3}, 1, Storage::Single},
};

TEST(LargePrimes, MatchFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceFacts facts = deviceFactsAs(kVendorIdIntel, 65536);
    for (const DeviceSystem& s : kLargePrimes) {
        RoundErrors e = runRound(s, nullptr, &facts);
        ASSERT_EQ(e.created, kResultSuccess) << describe(s);
        ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
        EXPECT_LE(e.forward, transformErrorBound(s)) << describe(s);
        EXPECT_LE(e.inverse, transformErrorBound(s)) << describe(s);
        printf("%s: error/bound %.3f\n", describe(s).c_str(),
               std::max(e.forward, e.inverse) / transformErrorBound(s));
    }
}

}  // namespace

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;
constexpr uint64_t kLocal = 65536;

const PrimeCase kMorePrimeCases[] = {
    {{1, {257}, 2, D}, kVendorIdIntel, kLocal},
    {{1, {1009}, 1, S}, kVendorIdIntel, kLocal},
    {{1, {17 * 512}, 1, S}, kVendorIdIntel, 2 * kLocal},
    {{3, {4, 5, 17}, 2, S}, kVendorIdIntel, kLocal},
    {{1, {23 * 64}, 1, D}, kVendorIdAmd, kLocal},
    // 2088 = 72 * 29: inner transforms in batches with work-groups of 256
    {{1, {2088}, 1, D}, kVendorIdAmd, 4 * kLocal, false, 256},
    {{2, {16, 17 * 1024}, 1, S}, kVendorIdIntel, kLocal},
    {{2, {47, 16}, 2, D}, kVendorIdIntel, kLocal},
    // a 4-D system behind a radix axis: method 1 on axis 1, method 0 on
    // axis 2 and Bluestein on axis 3
    {{4, {2, 23, 53, 103}, 1, D}, kVendorIdAmd, kLocal},
    {{2, {47, 3}, 1, Storage::DoubleCompute}, kVendorIdIntel, kLocal},
    {{2, {17, 97}, 1, D}, kVendorIdIntel, kLocal},
    {{1, {47 * 4096}, 1, S}, kVendorIdAmd, kLocal},
    {{1, {4099}, 1, S}, kVendorIdIntel, 4 * kLocal},
    // Bluestein over two kernels, contiguous in double, batched
    {{1, {4159}, 2, D}, kVendorIdAmd, kLocal},
};

class PrimeLengthLong : public ::testing::TestWithParam<PrimeCase> {};

TEST_P(PrimeLengthLong, MatchesFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectPrimeCaseMatchesFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, PrimeLengthLong, ::testing::ValuesIn(kMorePrimeCases), primeCaseName);

}  // namespace
