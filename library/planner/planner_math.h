// Small integer helpers shared by the planner's decisions.
#pragma once

#include <cstdint>

#include "core/integer_math.h"

namespace spekt::internal {


namespace planner {

bool isPowerOfTwo(uint64_t x);
// 2^ceil(log2 x) for x >= 1; 0 above 2^63, where no such power fits.
uint64_t nextPowerOfTwo(uint64_t x);
// floor(log2 x) for x >= 1, 0 for x = 0.
uint64_t floorLog2(uint64_t x);
// The largest power of 8 not above x (1 for x < 8).
uint64_t largestPowerOfEight(uint64_t x);
// ceil(sqrt(x)) and ceil(cbrt(x)) computed exactly on integers.
uint64_t ceilSquareRoot(uint64_t x);
uint64_t ceilCubeRoot(uint64_t x);
// floor(x^(1/j)) computed exactly on integers.
uint64_t floorRoot(uint64_t x, uint64_t j);
// Exponents of the primes below `limit` in x, indexed by the prime
// (exponents must hold `slots` entries; primes at or above slots are not
// counted); returns the cofactor.
uint64_t splitSmallPrimes(uint64_t x, uint64_t limit, int64_t* exponents, int slots);
// True when every prime factor of x is below `limit` (x >= 1).
bool hasOnlyPrimesBelow(uint64_t x, uint64_t limit);
// The largest prime factor of x (1 for x = 1).
uint64_t largestPrimeFactor(uint64_t x);
// The smallest primitive root of the prime p.
uint64_t smallestPrimitiveRoot(uint64_t p);

}  // namespace planner

}  // namespace spekt::internal
