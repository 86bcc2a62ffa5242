// Per-upload radix decomposition: for one kernel (upload), which primes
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
    uint64_t length;       // the length of the upload
    uint64_t axis;
    uint64_t upload;       // the upload's position on its axis
    uint64_t uploadCount;  // the number of uploads of the axis
    uint64_t multiplier;   // register multiplier of the axis (1, 2 or 4)
    bool reorderApplies;
    bool doubleDouble;
    bool raderForcesTables;
    uint64_t firstRaderPrime;     // smallest prime that goes to Rader's algorithm
    uint64_t raderMultiplyBound;  // primes below it may go to Rader by multiplication
    uint64_t raderFftLowerBound;  // smallest prime for Rader via FFT
    uint64_t raderUpperBound;     // primes below it may go to Rader's algorithm
    uint64_t elementBytes;        // bytes of one complex element in the compute precision
    uint64_t coalescingBytes;     // bytes of one memory transaction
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
// of length `length` with `registers` registers per thread and
// `groupTransforms` transforms per work-group.
struct MultiplicationSplit {
    uint64_t split;    // sequences of length p one thread multiplies
    uint64_t threads;  // threads the stage needs
};
MultiplicationSplit multiplicationSplit(uint64_t length, uint64_t prime, uint64_t registers,
                                        uint64_t groupTransforms, uint64_t multiplier,
                                        uint64_t maxWorkGroupSize);

}  // namespace planner

}  // namespace spekt::internal
