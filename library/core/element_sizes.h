// Bytes of one element, per precision: the one place these sizes are defined.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

namespace spekt::internal {


// Bytes of one complex element of the compute type (8, 16 or 32).
uint64_t computeComplexBytes(const TransformConfig& c);

// Bytes of one real scalar as stored in memory (2, 4, 8 or 16).
uint64_t storageScalarBytes(const TransformConfig& c);

// Bytes of one element of a memory type code: 2^(p+1) real, 2^(p+2) complex.
uint64_t elementBytesOfType(int32_t typeCode);

}  // namespace spekt::internal
