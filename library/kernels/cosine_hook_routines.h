// The routines behind the multi-kernel cosine hooks, by kind: i is the
// position variable of the access, o the scratch index (stageInvocationID)
// whose name i takes while the access uses the remapped element.
#pragma once

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// Type I, reading: the extension position i of the 2N -+ 2 elements taken
// from real o (mirrored, the odd extension negated); positions that are the
// odd extension's zeros are skipped (they stay zero).
void emitTypeOneReadRemap(KernelGenState* st, CodeValue* i);
void emitTypeOneReadFixup(KernelGenState* st, CodeValue* value);
void emitTypeOneReadRestore(KernelGenState* st, CodeValue* i);
// Type I, writing: only the N positions that are the transform (cosine 0 to
// N - 1, sine 1 to N, which goes to real i - 1) are written.
void emitTypeOneWriteRemap(KernelGenState* st, CodeValue* i);
void emitTypeOneWriteRestore(KernelGenState* st, CodeValue* i);

// Types II and III, N reals a sequence (the prefix limit on a Bluestein
// axis). The even-odd order: complex position i is real 2i for
// i < ceil(N/2), real 2N - 1 - 2i above; sine kinds negate the odd reals.
void emitEvenOddRemap(KernelGenState* st, CodeValue* i, int direction);
void emitEvenOddFixup(KernelGenState* st, CodeValue* i, CodeValue* value);
void emitEvenOddRestore(KernelGenState* st, CodeValue* i);
// The quarter-wave side: complex position i is real i (sine: N - 1 - i);
// reading also names the partner N - i in inoutID2, and the fix-up
// multiplies by the twiddle (reading: conj of the pair times e^(i pi i/2N);
// writing: 2 e^(-i pi i/2N)).
void emitQuarterWaveRemap(KernelGenState* st, CodeValue* i, int direction);
void emitQuarterWaveFixup(KernelGenState* st, CodeValue* i, CodeValue* value, int direction);
void emitQuarterWaveRestore(KernelGenState* st, CodeValue* i, int direction);

}  // namespace spekt::internal
