/*
 * Computes the accepted error from the epsilon of the stored precision and the transform length.
 */
#include "common/error_bound.h"

#include <algorithm>
#include <cfloat>

double machineEpsilon(StoredPrecision precision) {
    switch (precision) {
        case StoredPrecision::Half: return 0x1p-10;  // 11-bit significand
        case StoredPrecision::Single: return FLT_EPSILON;
        case StoredPrecision::Double: return DBL_EPSILON;
        case StoredPrecision::DoubleDouble: return 0x1p-104;
    }
    return 1;
}

double transformErrorBound(StoredPrecision precision, uint64_t points) {
    // Zero or one point skips the logarithm. For 1024 single-precision points it is 10, giving 3 *
    // FLT_EPSILON * sqrt(10), about 1.13e-6.
    double log2n = points > 1 ? std::log2(static_cast<double>(points)) : 0.0;
    return kErrorFactor * machineEpsilon(precision) * std::sqrt(std::max(1.0, log2n));
}
