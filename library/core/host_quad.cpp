/*
 * Evaluates constants and angles in __float128, then breaks each result into a double and its
 * rounding remainder through split. cosSinPiRatioHigh alone computes its cosine and sine in long
 * double and bypasses split.
 */
#include "core/host_quad.h"

#include <quadmath.h>

#include <cmath>

#include "core/numeric_constants.h"

namespace spekt::internal {


namespace {

HighLow split(__float128 x) {
    const double high = static_cast<double>(x);
    // The subtraction runs in quadruple precision because x is __float128, so low keeps bits that
    // high rounded away.
    return {high, static_cast<double>(x - high)};
}

__float128 quadPi() {
    // Parsed once, on the first call; later calls reuse the value.
    static const __float128 pi = strtoflt128(kPiText, nullptr);
    return pi;
}

CosSin cosSinOfAngle(__float128 theta) {
    return {split(cosq(theta)), split(sinq(theta))};
}

}  // namespace

HighLow highLowFromDecimal(const char* decimal) { return split(strtoflt128(decimal, nullptr)); }

HighLow highLowReciprocal(long double n) { return split(1 / static_cast<__float128>(n)); }

HighLow highLowQuotient(HighLow x, int64_t n) {
    // Both parts are widened before adding; a double sum would round low away.
    return split((static_cast<__float128>(x.high) + static_cast<__float128>(x.low)) / static_cast<__float128>(n));
}

CosSin cosSinPiRatio(int64_t numerator, int64_t denominator) {
    // pi * n / d repeats every 2d in n; keep n in [0, 2d).
    const int64_t period = 2 * denominator;
    int64_t n = numerator % period;
    // C++ % keeps the numerator's sign: -1/4 gives period 8 and n = -1, which becomes 7, the same
    // angle.
    if (n < 0) n += period;
    return cosSinOfAngle(quadPi() * static_cast<__float128>(n) / static_cast<__float128>(denominator));
}

CosSin cosSinPiRatioHigh(int64_t numerator, int64_t denominator) {
    const int64_t period = 2 * denominator;
    int64_t n = numerator % period;
    if (n < 0) n += period;
    static const long double pi = static_cast<long double>(quadPi());
    const long double theta = pi * static_cast<long double>(n) / static_cast<long double>(denominator);
    return {{static_cast<double>(std::cos(theta)), 0.0}, {static_cast<double>(std::sin(theta)), 0.0}};
}

CosSin cosSinPiFraction(long double fraction) {
    return cosSinOfAngle(quadPi() * static_cast<__float128>(fraction));
}

}  // namespace spekt::internal
