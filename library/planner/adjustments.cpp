// What the axis planner and the kernel setup decided for the application,
// written into it.
#include "planner/axis_planner.h"
#include "planner/kernel_setup.h"

namespace spekt::internal {


// Zero means no change, the convention inForce follows while planning, so an adjustment can set or
// replace a value but not clear one. Only usesBluestein is kept per axis; the rest land in the
// shared configuration and also apply to axes planned later.
void applyPlanAdjustments(TransformApp* app, uint64_t axis, const PlanAdjustments& adjustments) {
    TransformConfig& c = app->configuration;
    if (adjustments.usesBluestein != 0) app->usesBluestein[axis] = adjustments.usesBluestein;
    if (adjustments.registerMultiplierLimit != 0) c.registerMultiplierLimit = adjustments.registerMultiplierLimit;
    if (adjustments.raderMultiplyBound != 0) c.raderMultiplyBound = adjustments.raderMultiplyBound;
    if (adjustments.noEvenLengthSplit != 0) c.noEvenLengthSplit = adjustments.noEvenLengthSplit;
    if (adjustments.twiddleTableMode != 0) c.twiddleTableMode = adjustments.twiddleTableMode;
    // sizeTempBuffer leaves tempBufferBytes zero when tempBufferSizes is null, so this test also
    // guards the dereference.
    if (adjustments.tempBufferBytes != 0) c.tempBufferSizes[0] = adjustments.tempBufferBytes;
}

void applyKernelAdjustments(TransformApp* app, const KernelAdjustments& adjustments) {
    TransformConfig& c = app->configuration;
    if (adjustments.foldedBatch != 0) {
        app->foldedBatch = adjustments.foldedBatch;
        // sizeTempBuffer takes the larger of batchCount and foldedBatch: with 8 folded, batchCount
        // becomes 1 and the buffer still covers 8.
        c.batchCount = 1;
    }
    if (adjustments.tempBufferRequired != 0) c.tempBufferRequired = adjustments.tempBufferRequired;
}

}  // namespace spekt::internal
