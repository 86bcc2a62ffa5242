// The kernel form in which the lanes of every vector are neighbouring
// sequences (planner: sequencesAcrossLanes): a group of W sequences keeps
// them in shared memory as real and imaginary planes with position p of
// sequence e at p * W + e, so every butterfly of every stage is one vector
// operation on W sequences at once, its twiddles are scalars the lanes share,
// and any length and any covered radix take the same text. The read loads W
// consecutive positions of each of the W sequences as vectors and transposes
// the square in registers; the write transposes back.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// The functions of the kernel's units, written before its signature.
void emitSequencesAcrossLanesFunctions(KernelGenState* st);
// Read, every stage and write of the kernel.
void emitSequencesAcrossLanesTransform(KernelGenState* st);

}  // namespace spekt::internal
