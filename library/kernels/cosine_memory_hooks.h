// Index and value changes around the real element accesses of the first and
// last kernels of a cosine or sine transform split over several kernels:
// the reordering and the twiddles that one kernel does in its steps before
// and after the stages are folded into the memory access instead.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// The hooks act on this side: a multi-kernel cosine type whose buffer on
// the side holds reals.
bool cosineHooksApply(const KernelGenState* st, int direction, int type);

// Before the access: `index` (the position along the axis) may be replaced,
// through a swap of names with stageInvocationID, by the real element it
// reads or writes, and blocks may open around the access.
void emitCosineIndexRemap(KernelGenState* st, CodeValue* index, int direction, int type);
// On the register after a load, or before a store.
void emitCosineValueFixup(KernelGenState* st, CodeValue* index, CodeValue* value, int direction, int type);
// After the access: the names swapped back and the blocks closed.
void emitCosineIndexRestore(KernelGenState* st, CodeValue* index, int direction, int type);

// The real element access of a hooked side: reading, inputs[inoutID] into
// the x part of `reg` (or of loc_0 stored to sdata[sdataID]) and, for the
// kinds that pair k with N - k, the element at inoutID2 into y; writing,
// the x part (sine type I: the negated y part) to outputs[inoutID]. The
// value fix-up runs on the register in between.
void emitCosineRealAccess(KernelGenState* st, CodeValue* index, CodeValue* reg, bool direct, int direction,
                          int type);

}  // namespace spekt::internal
