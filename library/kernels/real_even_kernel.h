// The separate kernel "Spekt_main_R2C" of an even-length real transform on
// axis 0: the N real samples are transformed as N/2 complex values (even
// samples in x, odd in y) by the ordinary kernels, and this kernel turns the
// half-length spectrum Z into the N/2 + 1 values X of the real spectrum
// (forward), or X back into the half-length sequence whose inverse gives the
// real samples, N times over (inverse). Thread k < ceil(N/4) of a sequence
// handles the pair (k, N/2 - k) in place; nothing is scaled.
#pragma once

#include <cstdint>

namespace spekt::internal {


typedef uint32_t ResultCode;
struct KernelGenState;

// Writes the whole kernel into st->code (the built-ins named, the code
// buffer allocated) and returns the generator status.
ResultCode generateEvenRealToComplexKernel(KernelGenState* st);

}  // namespace spekt::internal
