/*
 * Integer helpers for powers, roots and prime factors. The roots start from a floating-point
 * estimate and are then corrected with integer arithmetic, and the factor routines use trial
 * division up to the square root of what remains.
 */
#include "planner/planner_math.h"

#include <cmath>

namespace spekt::internal {


namespace planner {

bool isPowerOfTwo(uint64_t x) { return x != 0 && (x & (x - 1)) == 0; }

uint64_t nextPowerOfTwo(uint64_t x) {
    // Beyond 2^63 the shift below would drop the only set bit, and p would stay 0 in an endless
    // loop.
    if (x > (uint64_t(1) << 63)) return 0;
    uint64_t p = 1;
    while (p < x) p <<= 1;
    return p;
}

uint64_t floorLog2(uint64_t x) {
    uint64_t r = 0;
    while (x > 1) {
        x >>= 1;
        r++;
    }
    return r;
}

uint64_t largestPowerOfEight(uint64_t x) {
    if (x == 0) return 1;
    // Rounds the exponent down to a multiple of 3: for 100, floorLog2 gives 6 and the result is
    // 64; for 40 it gives 5 and the result is 8.
    return uint64_t(1) << (3 * (floorLog2(x) / 3));
}

uint64_t floorRoot(uint64_t x, uint64_t j) {
    if (j <= 1) return x;
    // A double cannot hold every 64-bit integer and pow rounds, so the estimate may be off; the
    // two loops move it to the exact floor.
    uint64_t r = (uint64_t)std::floor(std::pow((double)x, 1.0 / (double)j));
    while (r > 0 && saturatingPow(r, j) > x) r--;
    while (saturatingPow(r + 1, j) <= x) r++;
    return r;
}

uint64_t ceilSquareRoot(uint64_t x) {
    uint64_t r = floorRoot(x, 2);
    return r * r == x ? r : r + 1;
}

uint64_t ceilCubeRoot(uint64_t x) {
    uint64_t r = floorRoot(x, 3);
    return r * r * r == x ? r : r + 1;
}

// Trial division stops at the square root of what is left, which is then 1
// or a single prime: the work is bounded by sqrt(x) whatever `limit` is.
uint64_t splitSmallPrimes(uint64_t x, uint64_t limit, int64_t* exponents, int slots) {
    for (int i = 0; i < slots; i++) exponents[i] = 0;
    if (x == 0) return 0;
    for (uint64_t p = 2; p < limit && p <= x / p; p++) {
        while (x % p == 0) {
            x /= p;
            if (p < (uint64_t)slots) exponents[p]++;
        }
    }
    // A prime left over by the early stop still has to be counted: 360 with limit 8 leaves 5,
    // which is recorded here, and the cofactor becomes 1.
    if (x > 1 && x < limit) {
        if (x < (uint64_t)slots) exponents[x]++;
        x = 1;
    }
    return x;
}

bool hasOnlyPrimesBelow(uint64_t x, uint64_t limit) {
    if (x == 0) return false;
    for (uint64_t p = 2; p < limit && p <= x / p; p++)
        while (x % p == 0) x /= p;
    return x == 1 || x < limit;
}

uint64_t largestPrimeFactor(uint64_t x) {
    uint64_t largest = 1;
    for (uint64_t p = 2; p * p <= x; p++) {
        while (x % p == 0) {
            x /= p;
            largest = p;
        }
    }
    // What remains is a prime at least as large as those divided out: 12 leaves 3.
    if (x > 1) largest = x;
    return largest;
}

// Tries each g and counts its multiplications until 1 returns. For p = 7, 2 has order 3 and is
// passed over, while 3 has order 6 and is returned. p must be prime, or the powers may never reach
// 1.
uint64_t smallestPrimitiveRoot(uint64_t p) {
    for (uint64_t g = 2; g < p; g++) {
        uint64_t value = g % p;
        uint64_t order = 1;
        while (value != 1) {
            value = (value * g) % p;
            order++;
        }
        if (order == p - 1) return g;
    }
    return p == 2 ? 1 : 0;
}

}  // namespace planner

}  // namespace spekt::internal
