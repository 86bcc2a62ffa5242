// Host references for the convolution tests, in long double: circular convolution (or
// correlation) computed directly over up to three dimensions, and, for a product scaled to unit
// magnitude, through a direct DFT of the same sizes.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

using LongComplex = std::complex<long double>;

struct ConvolutionGrid {
    uint64_t n[3];  // lengths along x, y, z (1 for missing dimensions)
    uint64_t points() const { return n[0] * n[1] * n[2]; }
};

// y[p] = sum_m k[m] x[p - m], or with `conjugate` sum_m k[p + m] conj(x[m]) (the inverse of
// K * conj(X)); indices wrap around every dimension.
std::vector<LongComplex> circularConvolution(const ConvolutionGrid& g, const std::vector<LongComplex>& k,
                                             const std::vector<LongComplex>& x, bool conjugate);

// Unnormalised DFT of the grid, direction -1 forward or 1 inverse.
std::vector<LongComplex> gridDft(const ConvolutionGrid& g, const std::vector<LongComplex>& x, int direction);

// One output component of a convolution over F inputs: sum over i of kernel i (spatial)
// applied to input i. With `unitMagnitude` the spectrum of that sum is scaled to unit
// magnitude before the inverse transform (divided by the points, like the library's
// normalised inverse).
std::vector<LongComplex> convolveComponents(const ConvolutionGrid& g,
                                            const std::vector<const std::vector<LongComplex>*>& kernels,
                                            const std::vector<const std::vector<LongComplex>*>& inputs,
                                            bool conjugate, bool unitMagnitude);
