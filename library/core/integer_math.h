// Integer helpers that the configuration, the planner and the body
// generators share: ceiling division and arithmetic that saturates at the
// largest 64-bit value instead of wrapping.
#pragma once

#include <cstdint>

namespace spekt::internal {

constexpr uint64_t kSaturated = ~uint64_t(0);

// ceil(a / b), exact for every a; 0 when b is 0 (no count is asked for).
constexpr uint64_t ceilDiv(uint64_t a, uint64_t b) { return b == 0 ? 0 : a / b + (a % b != 0 ? 1 : 0); }

// x * y, x + y and base^exp, or kSaturated when the true value does not fit,
// so that a size estimate of an absurd configuration cannot wrap to a small one.
constexpr uint64_t saturatingMul(uint64_t x, uint64_t y) {
    return x != 0 && y > kSaturated / x ? kSaturated : x * y;
}
constexpr uint64_t saturatingAdd(uint64_t x, uint64_t y) { return x > kSaturated - y ? kSaturated : x + y; }
constexpr uint64_t saturatingPow(uint64_t base, uint64_t exp) {
    uint64_t r = 1;
    for (uint64_t i = 0; i < exp && r != kSaturated; i++) r = saturatingMul(r, base);
    return r;
}

}  // namespace spekt::internal
