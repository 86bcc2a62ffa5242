// The steps of a Bluestein kernel around its stages. Bluestein's algorithm
// writes the length-N transform as a convolution with the chirp
// w[m] = exp(i pi m^2 / N):
//   X[k] = conj(w[k]) * sum_n (x[n] conj(w[n])) w[k - n]
// (the inverse with w and conj(w) exchanged), computed at the padded length
// M >= 2N - 1 as pre-multiplication, forward stages, multiplication by the
// chirp's spectrum, inverse stages, post-multiplication.
//
// Register k of a thread holds position L + k*n of its sequence (L the
// thread's index along the transform, n the threads along it); where the
// data sit in shared memory instead, that position in the layout of the
// kernel's variant.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// mode 0 before the forward stages, 1 after the inverse stages: every value
// times the chirp BluesteinMultiplication[position] (its conjugate in the
// forward direction); only the first N positions are data.
void emitBluesteinMultiplication(KernelGenState* st, int type, int mode);

// After the forward stages: the registers take the values in the order
// above from shared memory (nothing when the last stage left them there).
void emitConvolutionRegisterLoad(KernelGenState* st, int type);

// Every register times BluesteinConvolutionKernel[position] (conjugated in
// an inverse kernel of a one-kernel axis, whose table holds the inverse
// transform of the chirp).
void emitBluesteinConvolution(KernelGenState* st, int type);

// Before the inverse stages: the registers go back to shared memory unless
// the first stage reads them directly.
void emitConvolutionRegisterStore(KernelGenState* st);

}  // namespace spekt::internal
