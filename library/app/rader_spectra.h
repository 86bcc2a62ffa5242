// Call point of the Rader tables of one kernel (before its twiddle table,
// which copies the spectra).
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// The kernel spectra of the upload's Rader-by-FFT primes (cached per prime
// in the application) and its power table. Results: 0, 1, 3003, 4001, the
// image reader's 1012, or what creating or running a sub-application returns.
ResultCode buildRaderTables(TransformApp* app, AxisUpload* upload, uint64_t axis, uint64_t index);

}  // namespace spekt::internal
