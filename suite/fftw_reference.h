// The precision tests' references: FFTW's double-precision transforms with FFTW_ESTIMATE plans,
// in place on the caller's data. FFTW orders the axes from the slowest, so the lengths go to it
// in reverse order (X is FFTW's last, contiguous axis).
#pragma once

#include <cstdint>

#include "precision_systems.h"
#include "spekt/spekt.h"

// Forward complex transform of the interleaved complex values in `data` (2 * N doubles).
// Results: 0; 1 when FFTW cannot plan.
ResultCode fftwComplexForward(const PrecisionSystem& s, double* data);

// Real-to-complex transform of the N reals in `data`, then complex-to-real back into `data`:
// the unnormalised round trip. Results: 0; 1 allocation or plan.
ResultCode fftwRealRoundTrip(const PrecisionSystem& s, double* data);

// Cosine transform of type `type` (1 to 4: REDFT00, 10, 01, 11) on every axis of the N reals in
// `data`, unnormalised. Results: 0; 1 when FFTW cannot plan.
ResultCode fftwCosine(const PrecisionSystem& s, uint64_t type, double* data);
