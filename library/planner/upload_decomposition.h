// Per-upload radix decomposition: for one kernel of length Lu, which primes
// go to Rader's algorithm (and by which method), how the small primes are
// grouped into radix stages (2..16 and 32), their order, and how many
// complex elements each thread holds. Writes the kernel's KernelGenState.
#pragma once

#include <cstdint>

#include "core/planner_constants.h"
#include "core/planner_records.h"
#include "core/rader_prime.h"

namespace spekt::internal {


namespace planner {

// Plain inputs of one upload's decomposition.
struct UploadInputs {
    uint64_t length;       // Lu
    uint64_t axis;
    uint64_t upload;       // u
    uint64_t uploadCount;  // U
    uint64_t multiplier;   // register multiplier of the axis (1, 2 or 4)
    bool reorderApplies;
    bool doubleDouble;
    bool raderForcesTables;
    uint64_t firstRaderPrime;     // P0
    uint64_t raderMultiplyBound;  // PM
    uint64_t raderFftLowerBound;  // PF
    uint64_t raderUpperBound;     // PU
    uint64_t elementBytes;        // E
    uint64_t coalescingBytes;     // Kc
    uint64_t maxWorkGroupSize;
};

// Decomposes one upload into the radix fields of *st (transformLength, the
// register table and bounds, the stage list, the Rader records and maxima);
// other fields are left alone, earlier Rader records are freed.
// *needsTables is set when the kernel needs precomputed twiddle tables.
// Results: 0; 3002 when a Rader-by-FFT prime needs more inner transforms
// than a work-group has threads, or when the length keeps a factor that
// neither the radices nor Rader's algorithm take; 1 on allocation failure.
// On a non-zero result no Rader records stay allocated.
ResultCode decomposeUpload(const UploadInputs& in, KernelGenState* st, bool* needsTables);

// Frees the Rader records of a kernel and clears their count.
void releaseRaderRecords(KernelGenState* st);

// Radix composition: turns prime exponents in counts[] into stage counts of
// composite radices with register counts regs[]; ensure is the register
// multiplier (2 or 4 keeps one stage of that radix for the held-back last
// stage; 1 for none). Updates the composite-radix and loc-count maxima.
void composeRadices(int64_t* counts, int64_t* regs, int64_t ensure, int64_t* maxCompositeRadix,
                    int64_t* locCount);

// The work split of a Rader-by-multiplication stage of prime p in an upload
// of length Lu with v registers and G transforms per work-group.
struct MultiplicationSplit {
    uint64_t split;    // c
    uint64_t threads;  // T: threads the stage needs
};
MultiplicationSplit multiplicationSplit(uint64_t length, uint64_t prime, uint64_t registers,
                                        uint64_t groupTransforms, uint64_t multiplier,
                                        uint64_t maxWorkGroupSize);

}  // namespace planner

}  // namespace spekt::internal
