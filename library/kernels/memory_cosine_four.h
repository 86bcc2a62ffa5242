// Memory access of a type-IV cosine or sine transform whose axis runs as a
// plain complex transform over one or several kernels: the kernel that reads
// the reals first forms the complex input of element P of the axis, the one
// that writes last turns element P of the spectrum into reals. Every index
// is the element's own index inoutID (the sequence's position P plus its row)
// moved along the axis by a multiple of the axis stride.
#pragma once

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// Even N = 2L, reading: (x[2P], -+x[N-1-2P]) e^{i pi P/N}. Writing, with
// y = v e^{i pi (4P+1)/(4N)}: X[2P] = 2 Re y, X[N-1-2P] = 2 Im y (exchanged
// for the sine transform). Odd N, reading: the signed x at 4P + N/2 of the
// 4N-periodic extension; writing: sqrt 2 (+-Re +- Im) to the output the
// spectrum index P belongs to (reversed for sine).
// The value is the register (direct) or goes through loc_0 and sdata[sdataID].
void emitCosineFourRead(KernelGenState* st, const CodeValue* position, const CodeValue* axisStride,
                        CodeValue* reg, bool direct);
void emitCosineFourWrite(KernelGenState* st, const CodeValue* position, const CodeValue* axisStride,
                         CodeValue* reg, bool direct);

}  // namespace spekt::internal
