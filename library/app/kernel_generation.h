// Where the per-kernel setup hands over: the tables a kernel reads, its text
// and its compilation, for the main kernels and the extra real kernel.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// The parameter steps of setupKernel alone: folds a one-dimensional batch,
// decides the kernel's parameters (decideKernelParameters) and writes the
// planner's adjustments into the application. *type receives the kernel
// type code.
void setupKernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                           int chain, int* type);

// A set-up kernel whose work-groups the device cannot run: a convolution group keeping more
// values than planned for, or a group whose private values stay above groupPrivateBytes even
// after the planner split its axis. Creation refuses such a kernel with 9.
bool kernelGroupTooLarge(const TransformConfig& c, const KernelGenState& st);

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

namespace planner {
// Table builders the setup calls before the strides.
ResultCode buildKernelTables(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                             int chain);
// Generation and compilation of a set-up kernel; `identity` names its entry
// when it is loaded from an image (imageEntryIdentity).
ResultCode generateAndBuild(TransformApp* app, AxisUpload* upload, int type, uint64_t identity);
// Generation and compilation of the extra real-to-complex kernel (image entry
// `identity`).
ResultCode generateAndBuildRealKernel(TransformApp* app, AxisUpload* upload, uint64_t identity);
}  // namespace planner

}  // namespace spekt::internal
