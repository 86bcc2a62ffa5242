// Host side of the Bluestein tables of an axis: the length of its data
// before padding and the chirp, whose spectra the sub-applications make.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// N, the length the chirp is built for: the configured length, halved for
// the even-length real-to-complex split of axis 0 (extraRealKernel) and for
// an even type IV cosine or sine transform, 2n - 2 for type I cosine and
// 2n + 2 for type I sine transforms.
uint64_t bluesteinDataLength(const TransformApp* app, const DirectionPlan* plan, uint64_t axis);

// The chirp at the padded length M, packed in the layout of precisionLevel
// (0 single, 1 double, 3 double-double; twiddleEntryBytes per value):
// w(Y) = exp(i pi (Y^2 mod 2N) / N) for Y < N, zero up to M - N, and
// w(M - k) = w(k) for k = 1 .. N-1, so that the table is also the periodic
// convolution kernel. With `conjugate` every imaginary part is negated.
// Returns 1 when the host scratch cannot be allocated.
ResultCode bluesteinChirp(uint64_t N, uint64_t M, int precisionLevel, bool conjugate, void* out);

}  // namespace spekt::internal
