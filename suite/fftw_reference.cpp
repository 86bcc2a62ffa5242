/*
 * Computes reference transforms with FFTW on the caller's array. Each transform reverses the axis
 * lengths, makes a plan for this one call, and hands it to executeOnce, which runs and destroys
 * it. The real round trip also needs a temporary half spectrum, freed before it returns.
 */
#include "fftw_reference.h"

#include <fftw3.h>

namespace {

// The lengths as FFTW wants them: slowest axis first.
struct FftwShape {
    int rank;
    int n[4];
};

// Lengths {8, 4, 2} with 3 dimensions become n = {2, 4, 8}. The array holds four axes, so
// dimensions must not exceed 4.
FftwShape fftwShape(const PrecisionSystem& s) {
    FftwShape shape = {static_cast<int>(s.dimensions), {1, 1, 1, 1}};
    for (int i = 0; i < shape.rank; i++) shape.n[i] = static_cast<int>(s.length[shape.rank - 1 - i]);
    return shape;
}

// Takes ownership of the plan; FFTW reports a failed planning as null.
ResultCode executeOnce(fftw_plan plan) {
    if (plan == nullptr) return kResultAllocationFailed;
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return kResultSuccess;
}

const fftw_r2r_kind kCosineKinds[] = {FFTW_REDFT00, FFTW_REDFT10, FFTW_REDFT01, FFTW_REDFT11};

}  // namespace

ResultCode fftwComplexForward(const PrecisionSystem& s, double* data) {
    FftwShape shape = fftwShape(s);
    fftw_complex* values = reinterpret_cast<fftw_complex*>(data);
    // FFTW_ESTIMATE plans without overwriting the arrays, which is why `data` may already hold the
    // input.
    return executeOnce(fftw_plan_dft(shape.rank, shape.n, values, values, FFTW_FORWARD, FFTW_ESTIMATE));
}

ResultCode fftwRealRoundTrip(const PrecisionSystem& s, double* data) {
    FftwShape shape = fftwShape(s);
    // A real input of length 8 along X needs only 8 / 2 + 1 = 5 complex values. All four lengths
    // are multiplied, so unused axes must hold 1.
    uint64_t spectrumValues = (s.length[0] / 2 + 1) * s.length[1] * s.length[2] * s.length[3];
    fftw_complex* spectrum = static_cast<fftw_complex*>(fftw_malloc(spectrumValues * sizeof(fftw_complex)));
    if (spectrum == nullptr) return kResultAllocationFailed;
    ResultCode result = executeOnce(fftw_plan_dft_r2c(shape.rank, shape.n, data, spectrum, FFTW_ESTIMATE));
    if (result == kResultSuccess)
        result = executeOnce(fftw_plan_dft_c2r(shape.rank, shape.n, spectrum, data, FFTW_ESTIMATE));
    fftw_free(spectrum);
    return result;
}

ResultCode fftwCosine(const PrecisionSystem& s, uint64_t type, double* data) {
    FftwShape shape = fftwShape(s);
    fftw_r2r_kind kinds[4];
    // Types 1 to 4 map to table entries 0 to 3.
    for (int i = 0; i < 4; i++) kinds[i] = kCosineKinds[(type - 1) % 4];
    return executeOnce(fftw_plan_r2r(shape.rank, shape.n, data, data, kinds, FFTW_ESTIMATE));
}
