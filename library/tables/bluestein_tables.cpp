#include "tables/bluestein_tables.h"

#include <cmath>
#include <cstdlib>

#include "core/host_quad.h"
#include "core/numeric_constants.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


uint64_t bluesteinDataLength(const TransformApp* app, const DirectionPlan* plan, uint64_t axis) {
    const TransformConfig& c = app->configuration;
    uint64_t n = c.axisLength[axis];
    bool typeFour = c.cosineTransformType == 4 || c.sineTransformType == 4;
    if ((typeFour && n % 2 == 0) || (axis == 0 && plan->extraRealKernel)) return n / 2;
    if (c.cosineTransformType == 1) return 2 * n - 2;
    if (c.sineTransformType == 1) return 2 * n + 2;
    return n;
}

namespace {

// w(y) = exp(i pi (y^2 mod 2N) / N); y^2 mod 2N keeps the angle small, so
// it loses no digits. A double-double table takes the quadruple-precision
// value and its rest; the others the double value alone (quadruple sines
// cost about a hundred times as much, on chirps of millions of entries).
CosSin chirpValue(uint64_t y, uint64_t N, int precisionLevel) {
    const int64_t turns = (int64_t)((y * y) % (2 * N));
    if (precisionLevel == kPrecisionLevelDoubleDouble) return cosSinPiRatio(turns, (int64_t)N);
    static const double pi = std::strtod(kPiText, nullptr);
    const double theta = pi * (double)turns / (double)N;
    return {{std::cos(theta), 0.0}, {std::sin(theta), 0.0}};
}

}  // namespace

ResultCode bluesteinChirp(uint64_t N, uint64_t M, int precisionLevel, bool conjugate, void* out) {
    const uint64_t pairs = 2 * (M > 0 ? M : 1);
    double* values = static_cast<double*>(calloc(2 * pairs, sizeof(double)));
    if (values == nullptr) return kResultAllocationFailed;
    double* lows = values + pairs;
    const double sign = conjugate ? -1.0 : 1.0;
    for (uint64_t y = 0; y < N && y < M; y++) {
        const CosSin w = chirpValue(y, N, precisionLevel);
        values[2 * y] = w.cos.high;
        values[2 * y + 1] = sign * w.sin.high;
        lows[2 * y] = w.cos.low;
        lows[2 * y + 1] = sign * w.sin.low;
    }
    for (uint64_t k = 1; k < N && k < M; k++)
        for (uint64_t part = 0; part < 2; part++) {
            values[2 * (M - k) + part] = values[2 * k + part];
            lows[2 * (M - k) + part] = lows[2 * k + part];
        }
    packTwiddleEntries(values, (int64_t)M, precisionLevel, out, lows);
    free(values);
    return kResultSuccess;
}

}  // namespace spekt::internal
