#pragma once
// The part of a RoleQuery that is the same for every kernel of one
// application: its axes and the buffer flags of its configuration. The
// dispatch and the per-kernel setup (ordinary and extra real kernels) fill
// it here, so the rules in buffer_roles.h always see the same values.

#include "build/buffer_roles.h"
#include "interface/spekt.h"

// Sets firstAxis, lastAxis, dimensionCount, kernelCount and the four
// buffer flags of *q from app and app->configuration; other fields stay.
void setApplicationRoleFields(const TransformApp* app, RoleQuery* q);
