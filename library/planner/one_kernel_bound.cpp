#include "planner/one_kernel_bound.h"

#include <cstdlib>
#include <cstring>

#include "codegen/gen_core.h"
#include "core/group_private.h"
#include "planner/kernel_setup.h"

namespace spekt::internal {

namespace {

// The kernel as the setup of one direction shapes it, in a copy of the plan
// and in `scratch`, a copy of the application with the axis's adjustments in
// force.
bool setUpWithinBound(const TransformApp& adjusted, TransformApp* scratch, const DirectionPlan* plan,
                      DirectionPlan* copy, uint64_t axis, int inverse) {
    *scratch = adjusted;
    // The axis is planned and none of its kernels set up yet: the copy shares
    // the Rader records, which the setup only reads, and no generator values.
    memcpy(copy, plan, sizeof(DirectionPlan));
    applyKernelAdjustments(scratch, foldBatch(scratch, copy, axis));
    KernelAdjustments ignored = {};
    decideKernelParameters(scratch, copy, axis, 0, inverse, 0, &ignored);
    KernelGenState& st = copy->uploads[axis][0].state;
    bool fits = st.status == 0 && shapedGroupPrivateBytes(st) <= adjusted.configuration.groupPrivateBytes;
    releaseCoreValues(&st);
    return fits;
}

}  // namespace

bool oneKernelWithinBound(const TransformApp* app, const DirectionPlan* plan, uint64_t axis,
                          const PlanAdjustments& adjustments) {
    if (app->configuration.groupPrivateBytes == 0 || plan->uploadCount[axis] != 1) return false;
    TransformApp* adjusted = static_cast<TransformApp*>(malloc(sizeof(TransformApp)));
    TransformApp* scratch = static_cast<TransformApp*>(malloc(sizeof(TransformApp)));
    DirectionPlan* copy = static_cast<DirectionPlan*>(malloc(sizeof(DirectionPlan)));
    bool fits = adjusted != nullptr && scratch != nullptr && copy != nullptr;
    if (fits) {
        *adjusted = *app;
        // The temporary buffer's size goes through the caller's pointer, and
        // a one-kernel axis passes nothing through that buffer.
        PlanAdjustments inForce = adjustments;
        inForce.tempBufferBytes = 0;
        applyPlanAdjustments(adjusted, axis, inForce);
    }
    for (int inverse = 0; fits && inverse < 2; inverse++)
        fits = setUpWithinBound(*adjusted, scratch, plan, copy, axis, inverse);
    free(copy);
    free(scratch);
    free(adjusted);
    return fits;
}

}  // namespace spekt::internal
