/*
 * Turns a scheduled kernel into the pair of buffer roles it reads and writes, by gathering
 * application, plan and kernel state into one RoleQuery for the planner's choosers.
 */
#include "app/kernel_roles.h"

#include "core/upload_order.h"
#include "planner/role_query_app.h"

namespace spekt::internal {


namespace {

RoleQuery roleQueryOf(const TransformApp* app, const ScheduledKernel& k, const KernelView& v) {
    RoleQuery q{};
    q.inverse = k.inverse;
    q.axis = k.axis;
    q.upload = k.uploadIndex;
    q.uploadCount = k.plan->uploadCount[k.axis];
    // The Second chain counts as 1 whatever the kernel's state holds; other chains use the index
    // stored there.
    q.chainIndex = k.chain == KernelChain::Second ? 1 : static_cast<uint64_t>(k.upload->state.chainIndex);
    q.kernelInverse = k.upload->state.inverse != 0;
    q.reorderActive = k.upload->state.reorderActive != 0;
    q.usesBluestein = app->usesBluestein[k.axis] != 0;
    // Reads reorderActive, usesBluestein and uploadCount from q, so it must follow their
    // assignments.
    q.uploadsAscending = uploadOrderOf(k.inverse, q.reorderActive, q.usesBluestein, q.uploadCount).ascending;
    q.multiKernelReal = v.multiKernelReal;
    q.planHasExtraRealKernel = k.plan->extraRealKernel != 0;
    setApplicationRoleFields(app, &q);
    return q;
}

}  // namespace

KernelRoles kernelRoles(const TransformApp* app, const ScheduledKernel& k, const KernelView& v) {
    const RoleQuery q = roleQueryOf(app, k, v);
    KernelRoles roles{BufferRole::Buffer, BufferRole::Buffer};
    // The extra kernel has its two roles chosen together; both calls overwrite the initial Buffer
    // values.
    if (k.chain == KernelChain::Extra) {
        chooseExtraKernelRoles(q, &roles.input, &roles.output);
    } else {
        roles.input = chooseInputRole(q);
        roles.output = chooseOutputRole(q);
    }
    return roles;
}

}  // namespace spekt::internal
