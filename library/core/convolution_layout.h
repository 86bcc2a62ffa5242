// Where a convolution finds its kernel spectra: the slots of the kernel
// buffer per output and input component, the one layout that the kernel
// multiplication reads and that callers (and the kernel application) store.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

namespace spekt::internal {


// Stored kernels per convolution kernel index (or batch entry): F*F for a
// matrix over F >= 2 components, its upper triangle F(F+1)/2 when
// symmetric, and with F = 1 one per component of the data.
uint64_t kernelSlotCount(uint64_t features, uint64_t components, bool symmetric);

// Slot of the kernel from input component i to output component j: j*F + i;
// symmetric, the upper triangle row by row, a*F - a(a+1)/2 + b with
// a = min(i, j), b = max(i, j), so that every unordered pair has its own slot.
uint64_t kernelSlotOf(uint64_t output, uint64_t input, uint64_t features, bool symmetric);

// Sequences a convolution kernel keeps per transformed sequence: one per
// component, and the transformed inputs once more with several kernels.
uint64_t convolutionRegisterFactor(const TransformConfig& c);

}  // namespace spekt::internal
