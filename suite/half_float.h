// IEEE 754 binary32 <-> binary16 conversions for the half-precision samples' inputs and results.
#pragma once

#include <cstdint>

// Round to nearest, ties to even, subnormal results included: magnitudes from 65520 (the half
// way above the largest half, so everything from 2^16 on) become infinity, magnitudes up to
// 2^-25 become signed zero, and a NaN becomes a quiet NaN keeping the upper nine payload bits.
uint16_t floatToHalf(float value);

// Exact: every half value is a float value.
float halfToFloat(uint16_t half);
