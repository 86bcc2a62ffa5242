// Per-kernel setup: turns the planner's decisions for one upload into the
// complete parameter set of its kernel (KernelGenState and the launch values
// of its AxisUpload). Generation and compilation follow in the application
// (app/kernel_generation.h). The setup writes the plan only; what the
// application should change is returned as KernelAdjustments.
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


// Changes to the application that setting up kernels decided. Each field
// is the new value of the application field of the same name; 0 leaves the
// field as it is.
struct KernelAdjustments {
    // A one-dimensional batch handled as the second dimension: foldedBatch
    // takes this value and the configuration's batchCount becomes 1.
    uint64_t foldedBatch;
    // 1: the kernels of an axis pass their data through the temporary buffer.
    uint64_t tempBufferRequired;
};

// Writes the adjustments into the application.
void applyKernelAdjustments(TransformApp* app, const KernelAdjustments& adjustments);

// A one-dimensional batch is moved into the second dimension of the plan's
// size row of `axis`, where the kernels handle several transforms per
// work-group. Writes that row; the fold holds for the application once
// applied, before the parameters of a kernel are set up.
KernelAdjustments foldBatch(const TransformApp* app, DirectionPlan* plan, uint64_t axis);

// The parameter steps alone (everything but tables, text and compilation):
// what a kernel will be, computable without a device. Returns the kernel
// type code and fills *adjustments. Also sets the generator's precision and
// memory types.
int decideKernelParameters(const TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                           int inverse, int chain, KernelAdjustments* adjustments);
void setupExtraRealKernelParameters(const TransformApp* app, DirectionPlan* plan, int inverse);

}  // namespace spekt::internal
