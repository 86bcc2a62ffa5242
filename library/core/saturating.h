// Unsigned 64-bit arithmetic that sticks at the largest value instead of
// wrapping, for sizes computed from untrusted configuration values: a
// product that overflows must compare as "too large", never as small.
#pragma once

#include <cstdint>

namespace spekt::internal {


constexpr uint64_t kSaturated = ~uint64_t(0);

inline uint64_t saturatingAdd(uint64_t x, uint64_t y) { return x > kSaturated - y ? kSaturated : x + y; }

inline uint64_t saturatingMul(uint64_t x, uint64_t y) {
    if (x != 0 && y > kSaturated / x) return kSaturated;
    return x * y;
}

}  // namespace spekt::internal
