// The steps of a one-kernel type-IV cosine or sine transform around its
// complex stages (which run inverse). Even N: element m of a row holds reals
// 2m and 2m + 1, the stages transform N/2 values. Odd N: element k holds
// real k (with packing a second sequence's in y), the stages transform N.
// Each step takes its rows from sdata and leaves them there.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Even N, before the stages: v[m] = (x[2m] -+ i x[N-1-2m]) e^{i pi m / N}
// (- for cosine, + for sine, whose odd inputs are negated).
void emitCosineFourEvenPre(KernelGenState* st);
// Even N, after the stages: with y[k] = V[k] e^{i pi (4k+1) / (4N)},
// X[2k] = 2 Re y[k] and X[N-1-2k] = 2 Im y[k] (exchanged for sine).
void emitCosineFourEvenPost(KernelGenState* st);

// Odd N, before the stages: element k becomes the signed input at
// 4k + N/2 of the sequence's 4N-periodic odd-symmetric extension.
void emitCosineFourOddPre(KernelGenState* st);
// Odd N, after the stages: element k is sqrt 2 (+-Re +- Im) of the spectrum
// at a permuted index (each packed sequence separated first); sine reverses.
void emitCosineFourOddPost(KernelGenState* st);

}  // namespace spekt::internal
