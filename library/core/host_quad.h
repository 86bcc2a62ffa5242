// Host constants in quadruple precision, handed out as double-double pairs.
//
// Double-double kernels carry about 106 significant bits, so their twiddle
// tables and butterfly constants need a low part that double arithmetic on
// the host cannot give. These values are computed with __float128 (113 bits)
// and split into high = the value rounded to double, low = the rest rounded
// to double. Single and double kernels use the high part alone.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct HighLow {
    double high;
    double low;
};

struct CosSin {
    HighLow cos;
    HighLow sin;
};

// The number written in `decimal`.
HighLow highLowFromDecimal(const char* decimal);

// cos and sin of pi * numerator / denominator (denominator > 0); the angle
// is reduced exactly in integers first, so large numerators lose nothing.
CosSin cosSinPiRatio(int64_t numerator, int64_t denominator);

// The same in long double, high parts only (low parts 0): correctly rounded
// to double but for rare last-bit ties, and some fifty times faster, which
// is what keeps the tables of long single and double axes (2^27 entries)
// from costing minutes at creation.
CosSin cosSinPiRatioHigh(int64_t numerator, int64_t denominator);

// cos and sin of pi * fraction, for angles already held as a fraction of pi.
CosSin cosSinPiFraction(long double fraction);

// 1 / n (the normalisation factors).
HighLow highLowReciprocal(long double n);

// (x.high + x.low) / n, rounded once from quadruple precision.
HighLow highLowQuotient(HighLow x, int64_t n);

// -x, both parts.
inline HighLow negated(HighLow x) { return {-x.high, -x.low}; }

}  // namespace spekt::internal
