// Per-kernel setup entry points: the batch fold and the parameter steps
// in their order.
#include "planner/kernel_setup.h"

#include <algorithm>
#include <cstring>

#include "codegen/gen_core.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


using namespace planner;

// Treats the batch of a one-dimensional transform as rows of dimension 1: size 256 with batch 8
// changes the row from 256, 1 to 256, 8. It must run before decideKernelParameters, which reads
// these sizes for the packing of row pairs.
KernelAdjustments foldBatch(const TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    const TransformConfig& c = app->configuration;
    uint64_t* row = plan->axisSizes[axis];
    KernelAdjustments fold = {};
    // The test for row[1] == 1 keeps a row that is already folded from being folded again.
    bool folds = c.dimensionCount == 1 && row[1] == 1 && (c.batchCount > 1 || app->foldedBatch > 1) &&
                 c.convolution == 0 && c.componentCount == 1;
    if (!folds) return fold;
    // A batch folded earlier is remembered in the application, which covers a configured batch
    // count that is back at 1.
    fold.foldedBatch = c.batchCount > 1 ? c.batchCount : app->foldedBatch;
    row[1] = fold.foldedBatch;
    return fold;
}

int decideKernelParameters(const TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                           int inverse, int chain, KernelAdjustments* adjustments) {
    KernelContext k = kernelContext(app, plan, axis, upload, inverse, chain);
    // Goes first because the later steps read the reorder flag, budget and positions it sets.
    setIdentity(&k);
    setDirectionFlags(&k);
    setStrides(&k);
    setBuffersAndSlots(&k);
    setWorkGroupSize(&k);
    setLaunchFlags(&k);
    setScalingAndZeroRegions(&k);
    setupPrecision(k.st, precisionChoiceOf(app->configuration, (int64_t)app->firstAxis));
    // The shared-memory layouts below all depend on this type code.
    int type = setTypeAndMemory(&k);
    setSequenceInLanes(&k, type);
    setSequencePerItem(&k, type);
    setLaneVectors(&k, type);
    setSequencesAcrossLanes(&k, type);
    setSplitLanes(&k, type);
    setAffineSharedLayout(&k, type);
    strncpy(k.upload->kernelName, "Spekt_main", sizeof(k.upload->kernelName) - 1);
    *adjustments = k.adjustments;
    return type;
}

}  // namespace spekt::internal
