// Radix stages in self-sorting (Stockham) order and the exchanges between
// them. A stage of radix R combines R sub-transforms of length subLength into
// sub-transforms of length R*subLength: each thread loads the elements of its
// butterflies (stride transformLength/R), computes them in registers, and the
// exchange stores output j of a butterfly at block*R + s + j*subLength, so no
// final reordering is needed.
//
// Registers: a thread owns u*K virtual registers (u = registersPerRadix[R],
// K = registerMultiplier); virtual register v lives in
// temp[registersPerThread*(v / u) + v % u] and, between stages, holds the
// element at position t + v*T, T = ceil(transformLength / (u*K)).
//
// The contiguous or strided form follows st->kernelVariant (0 contiguous:
// the transform runs along work-group x; 1, 2 strided: along y).
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// Twiddle index or angle, loads from sdata where the data are not yet in
// registers, and the butterflies of one stage.
void emitRadixStage(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                    int64_t radix);
// What follows a stage: the inverse normalisation, then the exchange through
// sdata (or by renaming registers, or nothing where the registers already
// hold what comes next). nextRadix: the following stage's radix when the
// register groups exchange chunk by chunk, else the stage's own radix.
void emitStageExchange(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                       int64_t radix, int64_t nextRadix);
// With K > 1 register groups: moves the registers between the layout of the
// read/write steps (minRegisters per group at the group-width stride) and that
// of the first (entering = 1) or last (entering = 0) stage.
void emitRegisterLayoutConversion(KernelGenState* st, int entering);

}  // namespace spekt::internal
