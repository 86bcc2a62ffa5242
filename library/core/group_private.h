// Estimate of the private values one work-group of a kernel keeps.
//
// A CPU driver runs a work-group as loops over its work-items, cut apart at
// every barrier, and keeps what each item holds across a barrier in arrays on
// the worker thread's stack. The estimate counts the complex values an item
// declares, times the passes between barriers, times the items: on PoCL the
// compiled frames came to between 0.5 and 1.8 times this.
#pragma once

#include <cstdint>

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// Work-items along one transform of `length` before Rader stages widen them:
// each holds minRegisters elements of every register group.
uint64_t threadsAlongTransform(const KernelGenState& st, uint64_t length);

// Complex values one work-item declares: its registers (every register group
// and convolution component, and their copies with several convolution
// kernels), the loc registers and the Rader temporaries.
uint64_t itemComplexValues(const KernelGenState& st);

// Estimated private bytes of one work-item. `inversePass`: the kernel also
// runs the inverse stages (a convolution's or Bluestein's multiplication
// kernel), which doubles its passes.
uint64_t itemPrivateBytes(const KernelGenState& st, uint64_t elementBytes, bool inversePass);

// Estimated private bytes of the work-items of one transform of `length`.
uint64_t transformPrivateBytes(const KernelGenState& st, uint64_t length, uint64_t elementBytes, bool inversePass);

// Estimated private bytes of a set-up kernel's work-group: its items as the
// setup shaped the group, each as itemPrivateBytes.
uint64_t shapedGroupPrivateBytes(const KernelGenState& st);

}  // namespace spekt::internal
