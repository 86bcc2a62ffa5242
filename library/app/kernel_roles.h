// The buffers a scheduled kernel reads and writes, by role: what the
// dispatch binds, and what the creation checks look at before any dispatch.
#pragma once

#include "planner/buffer_roles.h"
#include "planner/kernel_schedule.h"
#include "spekt/spekt.h"

namespace spekt::internal {


struct KernelRoles {
    BufferRole input;
    BufferRole output;
};

KernelRoles kernelRoles(const TransformApp* app, const ScheduledKernel& k, const KernelView& v);

}  // namespace spekt::internal
