// Axis planner: decides for one axis of one direction plan the length
// actually transformed (Bluestein padding, real and cosine derivations),
// Rader or Bluestein for large primes, how many kernels (uploads) the axis
// needs and the length of each, then decomposes every upload into radix
// stages (upload_decomposition.h). Touches no device and writes no text.
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


// Plans axis `axis` of `plan`. Writes the plan's axisSizes, uploadCount,
// uploadLength, inKernelReal and extraRealKernel for the axis and the
// per-upload fields of its first-chain uploads. Results: 0, 3002 (no split
// into at most three kernels, or no Bluestein length that a plan holds),
// 2016 (temporary buffer too small for the plan at its offset),
// 1 (allocation), 2017 (Bluestein padded length below 2N-1), 2029 (a caller's
// padded length longer than any plan holds).
ResultCode planAxis(TransformApp* app, DirectionPlan* plan, uint64_t axis);

}  // namespace spekt::internal
