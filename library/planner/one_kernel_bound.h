// The private bound of a one-kernel axis, checked on the work-group that the
// kernel setup gives the kernel. The axis planner's estimate counts the items
// of the usual kernel along one transform; the lane forms a CPU device runs
// choose their group themselves, far smaller (32768 points in double: 256
// items of vectors instead of 4096), and only in the setup, which needs the
// axis planned first.
#pragma once

#include <cstdint>

#include "core/planner_records.h"
#include "planner/axis_planner.h"

namespace spekt::internal {

// Whether the single kernel of `axis` in `plan`, just planned with
// `adjustments`, keeps its group within the configuration's groupPrivateBytes
// (shapedGroupPrivateBytes) in both directions, set up as creation would set
// it up. Runs the setup on copies: the application and the plan stay as they
// are. False for an axis of several kernels and without a bound.
bool oneKernelWithinBound(const TransformApp* app, const DirectionPlan* plan, uint64_t axis,
                          const PlanAdjustments& adjustments);

}  // namespace spekt::internal
