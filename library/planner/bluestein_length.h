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
};

// The entry whose threshold interval holds `length`; the last entry only
// when it is at least 2 * length - 1.
bool paddingTableLookup(const PaddingTable& table, uint64_t length, uint64_t* padded);

// Smallest integer >= minimum whose prime factors are all <= maxPrime.
uint64_t smoothLengthAtLeast(uint64_t minimum, uint64_t maxPrime);

// Search from 2 * length - 1 for a length of primes up to 7 that one
// kernel's registers take; ends at a power of two at the latest.
uint64_t bluesteinSearch(uint64_t length, uint64_t capacity, bool doubleDouble);

// Table (the caller's wins), else paddingMaxPrime, else the search.
uint64_t paddedLengthFor(const BluesteinInputs& in, uint64_t length);

}  // namespace planner

}  // namespace spekt::internal
