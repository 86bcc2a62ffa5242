#include "core/host_quad.h"

#include <quadmath.h>

#include "core/numeric_constants.h"

namespace spekt::internal {


namespace {

HighLow split(__float128 x) {
    const double high = static_cast<double>(x);
    return {high, static_cast<double>(x - high)};
}

__float128 quadPi() {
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
    return split((static_cast<__float128>(x.high) + static_cast<__float128>(x.low)) / static_cast<__float128>(n));
}

CosSin cosSinPiRatio(int64_t numerator, int64_t denominator) {
    // pi * n / d repeats every 2d in n; keep n in [0, 2d).
    const int64_t period = 2 * denominator;
    int64_t n = numerator % period;
    if (n < 0) n += period;
    return cosSinOfAngle(quadPi() * static_cast<__float128>(n) / static_cast<__float128>(denominator));
}

CosSin cosSinPiFraction(long double fraction) {
    return cosSinOfAngle(quadPi() * static_cast<__float128>(fraction));
}

}  // namespace spekt::internal
