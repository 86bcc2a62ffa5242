// Whole read (direction kMemoryRead) or write (kMemoryWrite) of a kernel
// whose work-items each hold one whole sequence in their registers.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


void emitSequencePerItemReadWrite(KernelGenState* st, int direction);

}  // namespace spekt::internal
