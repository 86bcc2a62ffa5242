// Per-kernel setup: turns the planner's decisions for one upload into the
// complete parameter set of its kernel (KernelGenState and the launch values
// of its AxisUpload). Generation and compilation follow in the application
// (app/kernel_generation.h).
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


// The parameter steps alone (everything but tables, text and compilation):
// what a kernel will be, computable without a device. *type receives the
// kernel type code. Also sets the generator's precision and memory types.
void setupKernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                           int chain, int* type);
void setupExtraRealKernelParameters(TransformApp* app, DirectionPlan* plan, int inverse);

}  // namespace spekt::internal
