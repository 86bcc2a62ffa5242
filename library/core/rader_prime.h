// One prime of one kernel that is handled by Rader's algorithm. The planner
// fills the planning fields; the records of a kernel form one zero-filled
// array owned by its upload (KernelGenState::raderRecords, raderCount long).
#pragma once

#include <cstdint>

namespace spekt::internal {


// Per-radix arrays are indexed by the radix itself (2 to 32).
constexpr int kRaderRadixSlots = 33;
// Inner transforms have p - 1 < 16384 elements: at most 14 stages.
constexpr int kMaxInnerStages = 32;

struct RaderPrime {
    // ---- planner ----
    int64_t prime;         // p
    int64_t generator;     // smallest primitive root of p
    int64_t multiplicity;  // times p divides the upload length; counted down
                           // to 0 while the stage list is built
    int64_t method;        // 0 via an inner FFT of length p - 1, 1 direct multiplication
    int64_t innerLength;   // p - 1 (method 0)
    int64_t innerBatch;    // upload length / p (method 0): inner transforms per upload
    // Exponents of the small primes in p - 1, then (once composed) the
    // number of inner stages of each radix (method 0).
    int64_t innerStageCounts[kRaderRadixSlots];
    int64_t innerRegisters[kRaderRadixSlots];
    int64_t innerMinRegisters;
    int64_t innerMaxRegisters;
    int64_t innerStageCount;
    int64_t innerStages[kMaxInnerStages];  // radices in descending order (method 0)

    // ---- tables: ----
    int64_t lutForwardOffset;
    int64_t lutInverseOffset;
    int64_t lutKernelOffset;
    int64_t powOffset;
    const void* kernelSpectrum;  // host copy of the inner kernel's spectrum (method 0)
};

}  // namespace spekt::internal
