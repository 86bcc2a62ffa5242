// Register table: how many complex elements one thread holds during the
// stages of each radix, chosen from the small prime exponents of a length.
// Used by the per-upload decomposition and by the Bluestein length search
// to accept a padded length.
#pragma once

#include <cstdint>

#include "core/planner_constants.h"

namespace spekt::internal {


namespace planner {

struct RegisterTable {
    int64_t perRadix[kRadixSlots];  // indices 2..32, 0 = radix unused
    int64_t minimum;                // smallest non-zero entry (2 when none)
    int64_t maximum;                // largest non-zero entry (2 when none)
    bool valid;                     // the length fits one kernel's registers
};

// exponents[q] is the exponent of the prime q (2, 3, 5, 7, 11, 13) in the
// length. doubleDouble selects the table of double-double precision, where
// 11 and 13 are not radices.
RegisterTable registerTable(const int64_t* exponents, bool doubleDouble);

// Smallest and largest non-zero entries of a 33-entry register array;
// returns false (and leaves the outputs alone) when none is set.
bool registerBounds(const int64_t* perRadix, int64_t* minimum, int64_t* maximum);

// Inner registers of a Rader-by-FFT prime with inner length n = p - 1.
void innerRegisters(uint64_t n, int64_t* perRadix, int64_t* minimum, int64_t* maximum);

}  // namespace planner

}  // namespace spekt::internal
