// The lists of systems the precision tests compare with FFTW. Each keeps the lengths that tell:
// powers of two, every radix up to 13, Rader and Bluestein primes, axes long enough for two and
// three kernels, and 2-D, 3-D and 4-D systems.
#pragma once

#include <cstdint>
#include <vector>

struct PrecisionSystem {
    uint64_t length[4];   // X, Y, Z, W; 1 beyond the dimension count
    uint64_t dimensions;  // 1 to 4
};

typedef std::vector<PrecisionSystem> PrecisionList;

uint64_t precisionElements(const PrecisionSystem& s);

// List P (63): 1-D 2^5 to 2^26, 2-D 8 x 2^3 to 8 x 2^24, squares 2^3 to 2^13 and 16384 x 8192,
// cubes 2^3 to 2^9.
PrecisionList powerOfTwoPrecisionSystems();
// List P without its 2^27-element systems (60), for double precision.
PrecisionList powerOfTwoPrecisionSystemsDouble();
// List P with 1-D lengths up to 2^24 only (61), for half precision.
PrecisionList powerOfTwoPrecisionSystemsHalf();
// List R: radix, composite, Rader, Bluestein and prime-power lengths in 1-D and as 8 x L, video
// sizes, 3-D and 4-D cubes of the small lengths and mixed 4-D systems.
PrecisionList radixPrecisionSystems();
// List RC, for the real round trip: length 1, list P, the video sizes, odd and even lengths in
// 1-D and as L x 8, and list R's 4-D systems.
PrecisionList realPrecisionSystems();
// List D, for the cosine transforms: small lengths from 2, larger lengths as in list R, 8 x L
// and video sizes, 3-D and 4-D cubes from 2 x 2 x 2 and mixed 4-D systems.
PrecisionList cosinePrecisionSystems();
