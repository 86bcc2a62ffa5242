#include "tables/bluestein_tables.h"

#include <cmath>
#include <cstdlib>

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

ResultCode bluesteinChirp(uint64_t N, uint64_t M, int precisionLevel, bool conjugate, void* out) {
    double* values = static_cast<double*>(calloc(M > 0 ? M : 1, 2 * sizeof(double)));
    if (values == nullptr) return kResultAllocationFailed;
    const double pi = std::strtod(kPiText, nullptr);
    const double sign = conjugate ? -1.0 : 1.0;
    for (uint64_t y = 0; y < N && y < M; y++) {
        // y^2 mod 2N keeps the angle small, so it loses no digits.
        double theta = pi * (double)((y * y) % (2 * N)) / (double)N;
        values[2 * y] = std::cos(theta);
        values[2 * y + 1] = sign * std::sin(theta);
    }
    for (uint64_t k = 1; k < N && k < M; k++) {
        values[2 * (M - k)] = values[2 * k];
        values[2 * (M - k) + 1] = values[2 * k + 1];
    }
    packTwiddleEntries(values, (int64_t)M, precisionLevel, out);
    free(values);
    return kResultSuccess;
}

}  // namespace spekt::internal
