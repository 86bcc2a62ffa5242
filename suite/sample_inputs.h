// What the samples put into their buffers: pseudo-random inputs from the C library's rand (never
// reseeded, so a run's inputs follow from the order of its samples), and the bytes of one
// element per precision.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

// Precision codes shared by the samples, as "-P" numbers them.
constexpr uint64_t kSampleSingle = 0;
constexpr uint64_t kSampleDouble = 1;
constexpr uint64_t kSampleHalf = 2;
constexpr uint64_t kSampleDoubleDouble = 3;

// Bytes of one complex element stored in `precision` (8, 16, 4, 32; unknown codes 8).
uint64_t complexElementBytes(uint64_t precision);

// Sets the configuration's precision flags for `precision` (single sets none).
void setSamplePrecision(TransformConfig* config, uint64_t precision);

// One value in [-1, 1]: (float)rand() * 2.0f / RAND_MAX, then - 1.0 in double, rounded to float
// (the same as subtracting 1.0f in single precision: both round the exact difference once).
// Dividing by RAND_MAX rather than by 32767 keeps the range where the C library's generator is
// wider than 15 bits (glibc's reaches 2^31 - 1, which would give values up to 131071).
float randomSingle();
// One value in [-1, 1] computed in double: rand() * 2.0 / RAND_MAX - 1.
double randomDouble();

// Fills `count` values with randomSingle() / randomDouble().
void fillRandomSingles(float* values, uint64_t count);
void fillRandomDoubles(double* values, uint64_t count);
