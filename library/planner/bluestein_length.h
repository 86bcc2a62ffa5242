// Bluestein's padded length: the length of the cyclic convolution that
// replaces a transform whose length has a prime factor no radix or Rader
// stage takes. It must be at least 2 * length - 1.
#pragma once

#include <cstdint>

namespace spekt::internal {


namespace planner {

struct PaddingTable {
    const uint64_t* thresholds;
    const uint64_t* lengths;
    uint64_t rows;
};

struct BluesteinInputs {
    PaddingTable callerTable;   // rows 0 = none
    PaddingTable builtInTable;  // rows 0 = none
    uint64_t paddingMaxPrime;   // 0 = none; non-zero disables the tables
    uint64_t searchCapacity;    // elements one kernel holds on the axis
    bool doubleDouble;          // register table of double-double precision
    uint64_t longestLength;     // no padded length above this (largestPlannableLength); 0 = 2^63 - 1
};

// The entry whose threshold interval holds `length`; the last entry only
// when it is at least 2 * length - 1.
bool paddingTableLookup(const PaddingTable& table, uint64_t length, uint64_t* padded);

// Every search is bounded whatever its inputs and gives 0 when nothing up
// to `longest` (0 or above 2^63 - 1: up to 2^63 - 1) qualifies.
//
// Smallest integer >= minimum whose prime factors are all <= maxPrime;
// exact for maxPrime up to 7. A larger maxPrime is tried over
// kSmoothScanSteps integers from minimum, then the nearest length of primes
// up to 7 is taken.
uint64_t smoothLengthAtLeast(uint64_t minimum, uint64_t maxPrime, uint64_t longest = ~uint64_t(0));

// The smallest length from 2L - 1 of primes up to 7 that one kernel's
// registers take (below kBluesteinPow2OnlyBelow only powers of two).
uint64_t bluesteinSearch(uint64_t length, uint64_t capacity, bool doubleDouble, uint64_t longest = ~uint64_t(0));

// Table (the caller's wins), else paddingMaxPrime, else the search; 0 when
// no length up to in.longestLength qualifies.
uint64_t paddedLengthFor(const BluesteinInputs& in, uint64_t length);

}  // namespace planner

}  // namespace spekt::internal
