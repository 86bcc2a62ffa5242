// The lists of systems the benchmark samples time. The first system of every list is a warm-up
// that is timed like the others but neither printed nor scored.
#pragma once

#include <cstdint>
#include <vector>

struct BenchmarkSystem {
    uint64_t length[3];   // X, Y, Z; 1 beyond the dimension count
    uint64_t dimensions;  // 1, 2 or 3
    uint64_t batch;
};

typedef std::vector<BenchmarkSystem> BenchmarkList;

// Warm-up `warmUp`, then N = 4 * 2^p for p = 1 to `lastExponent`, 1-D with batch
// max(budget / N, 1).
BenchmarkList powerOfTwoSystems(uint64_t warmUp, uint64_t lastExponent, uint64_t budget);

// Warm-up 4096, then every N from 2 to 4096, 1-D with batch 2^floor(log2(budget / N)), at least 1.
BenchmarkList sweepSystems(uint64_t budget);

// Warm-up 512^3, then the cubes N x N x N for N = 2 to 512, batch 1.
BenchmarkList cubeSystems();

// The fixed tables of multidimensional systems, batch 1, each starting with its warm-up:
// A (39 systems), B (24), C (54: primes for Bluestein and Rader), D (36) and E (32, cosine in
// double precision).
BenchmarkList tableASystems();
BenchmarkList tableBSystems();
BenchmarkList tableCSystems();
BenchmarkList tableDSystems();
BenchmarkList tableESystems();
