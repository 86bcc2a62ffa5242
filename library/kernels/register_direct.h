// Register-direct decisions asked by the kernel assembler for kernel type
// `type`: whether the reading step fills the first stage's registers
// directly and the writing step empties the last stage's registers directly.
#pragma once

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// Set st->directInput / st->directOutput and return the value.
int decideDirectInput(KernelGenState* st, int type);
int decideDirectOutput(KernelGenState* st, int type);

}  // namespace spekt::internal
