// Upper bounds that no plan can exceed, checked before any planning search
// so that an absurd length or layout is refused with a code instead of
// running a search through a range that holds no answer.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

namespace spekt::internal {


// Kernels keep every index, stride and byte offset in a signed 64-bit
// value, so no buffer layout may address more bytes than that holds.
constexpr uint64_t kMaxAddressedBytes = ~uint64_t(0) >> 1;

// The longest axis any plan of this configuration can transform: at most
// three kernels, each holding at most localMemorySize / (compute element)
// elements times the register multiplier. Saturates instead of wrapping.
uint64_t largestPlannableLength(const TransformConfig& c);

}  // namespace spekt::internal
