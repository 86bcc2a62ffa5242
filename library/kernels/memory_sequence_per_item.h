// Whole read (direction kMemoryRead) or write (kMemoryWrite) of a kernel
// whose items along each sequence hold it whole in their registers.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


void emitSequencePerItemReadWrite(KernelGenState* st, int direction);

}  // namespace spekt::internal
