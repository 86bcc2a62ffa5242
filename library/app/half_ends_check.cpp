/*
 * Walks the scheduled kernels of each existing plan and refuses the setup at the first one that
 * converts between memory precisions inside a single buffer using several work groups. Roles are
 * resolved to real buffers before they are compared, because differently named roles can mean the
 * same memory.
 */
#include "app/half_ends_check.h"

#include <initializer_list>

#include "app/kernel_roles.h"
#include "core/code_value.h"
#include "core/app_records.h"
#include "planner/launch_geometry.h"

namespace spekt::internal {


namespace {

// The buffer a role stands for: without a separate input or output buffer
// those roles are the main buffer.
BufferRole effectiveRole(const TransformConfig& c, BufferRole role) {
    if (role == BufferRole::Input && !c.separateInputBuffer) return BufferRole::Buffer;
    if (role == BufferRole::Output && !c.separateOutputBuffer) return BufferRole::Buffer;
    return role;
}

// True for narrowing as well as widening, since only inequality is tested.
bool changesPrecision(const KernelGenState& st) {
    return typePrecision(st.inputMemRealType) != typePrecision(st.outputMemRealType);
}

bool widensInPlace(TransformApp* app, const ScheduledKernel& k) {
    if (!changesPrecision(k.upload->state)) return false;
    const KernelRoles roles = kernelRoles(app, k, viewOf(k));
    const TransformConfig& c = app->configuration;
    if (effectiveRole(c, roles.input) != effectiveRole(c, roles.output)) return false;
    const GroupCounts g = kernelGroupCounts(app, k);
    // Counts of 4, 1 and 1 give 4 groups and a conflict; 1, 1 and 1 give a single group, which is
    // accepted.
    return g.x * g.y * g.z > 1;
}

}  // namespace

ResultCode checkHalfEndsOutOfPlace(TransformApp* app) {
    const TransformConfig& c = app->configuration;
    if (!c.precisionHalf || !c.precisionHalfMemoryOnly) return kResultSuccess;
    ScheduledKernel kernels[kMaxScheduledKernels];
    for (int direction : {kForward, kInverse}) {
        // A direction without a plan has no kernels to schedule.
        if ((direction == kForward ? app->forwardPlan : app->inversePlan) == nullptr) continue;
        const int count = scheduleKernels(app, direction, kernels);
        for (int i = 0; i < count; i++)
            if (widensInPlace(app, kernels[i])) return kResultHalfMemoryOnlyInPlace;
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
