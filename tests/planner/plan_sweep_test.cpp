// Sweeps over lengths: invariants of every plan rather than values.
#include "planner/plan_sweep.h"

#include <vector>

using namespace spekt::internal;

namespace {

using namespace plannertest;

// Runs checkLength in single precision, densely over short lengths on two vendor rows and over
// chosen large lengths on every row. Both loops stop at the first fatal failure, while broken
// invariants are reported and the sweep goes on.
const SweepPrecision kSingle = {"single", false, false};

TEST(PlanSweep, EveryLengthUpTo4096) {
    for (const char* device : {"nvidia", "other"})
        for (uint64_t n = 2; n <= 4096; n++) {
            checkLength(vendorRow(device), kSingle, n);
            if (HasFatalFailure()) return;
        }
}

TEST(PlanSweep, LargeLengths) {
    std::vector<uint64_t> lengths;
    // Powers of two from 8192 to 67108864.
    for (int k = 13; k <= 26; k++) lengths.push_back(uint64_t(1) << k);
    // Mixes pure powers of 3, 5 and 7 with lengths holding large primes, such as 4099 * 64 and the
    // prime 65537.
    for (uint64_t n : {6561ull, 15625ull, 16807ull, 59049ull, 78125ull, 100000ull, 1000000ull, 10000000ull,
                       3ull << 20, 5ull << 18, 7ull << 19, 11ull << 16, 13ull << 17, 9ull * 15625, 2187ull * 3125,
                       17ull << 20, 4099ull * 64, 65537ull, 1ull << 19 | 1, 123456ull, 999999ull})
        lengths.push_back(n);
    for (const DeviceRow& device : vendorRows())
        for (uint64_t n : lengths) {
            checkLength(device, kSingle, n);
            if (HasFatalFailure()) return;
        }
}

}  // namespace
