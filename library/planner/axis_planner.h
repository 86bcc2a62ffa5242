// Axis planner: decides for one axis of one direction plan the length
// actually transformed (Bluestein padding, real and cosine derivations),
// Rader or Bluestein for large primes, how many kernels (uploads) the axis
// needs and the length of each, then decomposes every upload into radix
// stages (upload_decomposition.h). Touches no device, writes no text and
// leaves the application alone: what the application should change is
// returned as PlanAdjustments.
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


// The Rader bounds an axis is planned with.
struct RaderBounds {
    uint64_t upper;     // primes below it may go to Rader's algorithm (raderUpperBound)
    uint64_t multiply;  // primes below it may go to Rader by multiplication (raderMultiplyBound)
};

// The bounds of the configuration.
RaderBounds configuredRaderBounds(const TransformConfig& c);

// Bounds that leave no prime to Rader's algorithm, so that every large
// prime goes to Bluestein's algorithm.
RaderBounds raderSwitchedOff(const TransformConfig& c);

// Changes to the application that planning one axis decided. Each field
// is the new value of the application field of the same name (the
// configuration's, except usesBluestein and tempBufferSizes[0]); 0 leaves
// the field as it is. They hold for every axis and plan planned after it,
// and are decided whether or not the axis could be planned.
struct PlanAdjustments {
    uint64_t usesBluestein;            // 1: the axis uses Bluestein's algorithm, also in the other plan
    uint64_t registerMultiplierLimit;  // 1 once an axis uses Bluestein's algorithm
    uint64_t raderMultiplyBound;       // lowered when a work-group is too small for the multiplication
    uint64_t noEvenLengthSplit;        // 1 on Apple devices, which keep even real lengths in one kernel
    int64_t twiddleTableMode;          // 1 when a Rader stage needs device twiddle tables
    uint64_t tempBufferBytes;          // tempBufferSizes[0] grown to hold the axis between its kernels
};

// Writes the adjustments into the application. They hold for every axis and
// plan planned after them, so they go in at once, right after the axis.
void applyPlanAdjustments(TransformApp* app, uint64_t axis, const PlanAdjustments& adjustments);

// Plans axis `axis` of `plan` with the Rader bounds `rader`. Writes the
// plan's axisSizes, uploadCount, uploadLength, inKernelReal and
// extraRealKernel for the axis and the per-upload fields of its first-chain
// uploads, and fills *adjustments on every path. A split in
// plan->requiredSplit[axis] replaces the one the planner would choose (3002
// when it does not cover the transformed length). Results: 0, 3002 (no
// split into at most three kernels, or no Bluestein length that a plan
// holds), 2016 (caller's temporary buffer too small for the plan at its
// offset), 1 (allocation), 2017 (Bluestein padded length below 2N-1), 2029
// (a caller's padded length longer than any plan holds).
ResultCode decideAxisPlan(const TransformApp* app, DirectionPlan* plan, uint64_t axis, RaderBounds rader,
                          PlanAdjustments* adjustments);

}  // namespace spekt::internal
