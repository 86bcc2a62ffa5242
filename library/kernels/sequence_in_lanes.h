// The kernel form in which each work-item transforms one whole sequence in
// its registers (planner: sequenceInLanes), held as M = N / W vectors of W
// consecutive positions: register j holds positions W j .. W j + W - 1, real
// and imaginary parts in separate vectors. With n = W n1 + n2, the M-point
// DFTs over n1 run between registers (every lane at once), the twiddles
// w_N^(n2 k1) are constants per lane, each square block of W registers is
// transposed, and the W-point DFTs over n2 run between registers again;
// output k1 + M k2 then lies in lane k1 % W of register (k1 / W, k2), so the
// stores are whole vectors too. No shared memory, no barrier.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// Read, transform and write of the kernel.
void emitSequenceInLanesTransform(KernelGenState* st);

}  // namespace spekt::internal
