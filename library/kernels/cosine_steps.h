// The steps around the complex stages of a cosine or sine transform of
// types I to III on an axis that one kernel computes. Each works on the
// sequences of the work group in passes (one element per thread and pass)
// and leaves them where the next consumer looks: sdata for the stages and
// the writing step, or the registers for a writing step that takes them
// directly.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Type I, before the stages: completes in sdata the even (cosine) or odd
// (sine) extension of every sequence that the read placed at its start.
void emitCosineTypeOneExtension(KernelGenState* st);

// Types II and III. Index 0 (before the forward stages of a 1200 kernel)
// scatters the registers, x[k], to v[k / 2] (even k) and v[L - 1 - k / 2]
// (odd k) in sdata, and the first stage loads from sdata. Index 1 (after
// the inverse stages of a 1300 kernel) gathers the other way into the
// registers, which the writing step takes directly. Sine kinds negate the
// odd elements.
void emitCosineEvenOddReorder(KernelGenState* st, int index);

// Types II and III: the combination of element k with element L - k and the
// quarter-wave twiddle e^(+-i pi k / 2L). Index 0 (before the inverse stages
// of a 1300 kernel) forms the sequence whose inverse transform is the type
// III result; index 1 (after the forward stages of a 1200 kernel) turns the
// spectrum into the type II result. Sine kinds reverse the sequence.
void emitCosineQuarterWaveCombination(KernelGenState* st, int index);

}  // namespace spekt::internal
