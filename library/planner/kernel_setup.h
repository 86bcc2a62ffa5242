// Per-kernel setup: turns the planner's decisions for one upload into the
// complete parameter set of its kernel (KernelGenState and the launch values
// of its AxisUpload), then hands over to generation and compilation.
#pragma once

#include <cstdint>

#include "planner/planner_records.h"

// Sets up upload `upload` of axis `axis` in chain `chain` (0 first, 1 the
// second chain of a Bluestein axis) of `plan`; inverse is 1 for the inverse
// plan, 0 for the forward plan. Runs the parameter steps, the kernel's
// tables, the kernel text and its compilation; the first failure is
// returned unchanged.
ResultCode setupKernel(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                       int inverse, int chain);

// Sets up the extra post-processing kernel of an even-length real-to-complex
// axis 0 (plan->extraRealKernel) in plan->extraUpload.
ResultCode setupExtraRealKernel(TransformApp* app, DirectionPlan* plan, int inverse);

// The parameter steps alone (everything but tables, text and compilation):
// what a kernel will be, computable without a device. *type receives the
// kernel type code. Also sets the generator's precision and memory types.
void setupKernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                           int chain, int* type);
void setupExtraRealKernelParameters(TransformApp* app, DirectionPlan* plan, int inverse);

// Register-direct decisions asked by the kernel assembler for kernel type
// `type`: set st->directInput / st->directOutput and return the value.
int decideDirectInput(KernelGenState* st, int type);
int decideDirectOutput(KernelGenState* st, int type);
