// The sequenceInLanes form for sequences of at most one vector: each
// work-item holds one vector of 2 P reals (P complex positions, interleaved
// as in memory), which is 8 / N whole neighbouring sequences of N points
// (planner: kLaneSequenceInOneVector). The transform runs inside the vector:
// every radix-2 stage is one shuffle that brings each element's partner
// beside it and one fused multiply-add with lane signs; a stage's twiddles
// take one more shuffle (real and imaginary parts swapped) and two
// operations, and one last shuffle puts the bit-reversed outputs in order.
// One aligned load and one store per item, no shared memory, no barrier.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// Read, transform and write of the kernel (st->sequenceInLanes = P).
void emitSequencesInVectorTransform(KernelGenState* st);

}  // namespace spekt::internal
