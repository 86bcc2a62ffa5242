// Radix butterflies: the statements with which one thread multiplies the R
// inputs of one butterfly by the stage's twiddles and computes their R-point
// DFT in registers. Radices 2 to 16 and 32 are written directly; any other
// radix writes nothing and sets status 6.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// registers: R complex variables of the compute type; on entry entry j holds
// input j, on return entry k names the variable that holds output k (outputs
// are reordered by renaming, never by copying).
// subLength: product of the radices of the earlier stages (1 for the first).
// lutOffset: the stage's table offset, already folded into LUTId by the
// caller; kept for the caller's bookkeeping only.
// baseAngle: -pi/subLength forward, +pi/subLength inverse; the butterfly is
// an inverse one when !(baseAngle < 0).
// Caller's promise for subLength > 1: `angle` holds stageInvocationID *
// baseAngle (computed twiddles), or LUTId = stageInvocationID + lutOffset
// (table), or the stage's blocks sit in sdata from 0 (sharedLUT).
void emitRadixButterfly(KernelGenState* st, int64_t radix, int64_t subLength, int64_t lutOffset,
                        double baseAngle, CodeValue* registers);

// 1 when emitRadixButterfly writes radix `radix` directly.
int isDirectRadix(int64_t radix);

}  // namespace spekt::internal
