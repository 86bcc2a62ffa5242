// Rader stages: a prime p too large for a butterfly runs as a cyclic
// convolution of length p - 1 of its inputs taken in generator order
// (a[m] = x[g^m]) with the kernel b[k] = exp(-2 pi i g^-k / p):
//   X[0] = x[0] + sum a[m],  X[g^-q] = x[0] + (a * b)[q].
// The inverse direction uses the conjugate kernel, which method 0 gets by
// writing X[p - g^-q] instead.
//
// A Rader stage reads its inputs from sdata (element j of transform b at
// b + j*B, B = transformLength / p) and writes its outputs back to sdata in
// the self-sorted order the next stage reads ((b - s)*p + s + j*subLength,
// s = b mod subLength), so no exchange follows it. It needs the kernel's
// register groups to be one (registerMultiplier 1); otherwise, and when the
// work-group is too small for its thread roles, it sets status 6.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// Method 0: forward inner FFT of length p - 1, multiplication by the
// precomputed kernel spectrum (divided by p - 1), inverse inner FFT.
void emitRaderStageFFT(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                       int64_t prime);

// Method 1: the convolution sums term by term, pairing b[k] with its
// conjugate b[k + (p-1)/2] so that half of the products remain.
void emitRaderStageMultiply(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                            int64_t prime);

}  // namespace spekt::internal
