#pragma once
// The part of a RoleQuery that is the same for every kernel of one
// application: its axes and the buffer flags of its configuration. The
// dispatch and the per-kernel setup (ordinary and extra real kernels) fill
// it here, so the rules in buffer_roles.h always see the same values; and
// the configured offset of each role, which both bind into the kernels.

#include "planner/buffer_roles.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Sets firstAxis, lastAxis, dimensionCount, kernelCount and the four
// buffer flags of *q from app and app->configuration; other fields stay.
void setApplicationRoleFields(const TransformApp* app, RoleQuery* q);

// The configured offset (bufferOffset, tempBufferOffset, inputBufferOffset or
// outputBufferOffset) of the buffer that plays `role`.
uint64_t roleOffset(const TransformConfig& c, BufferRole role);

}  // namespace spekt::internal
