// Printable plans: one call explains what the planner decided for every
// axis and kernel of an application, for debugging and for explaining
// performance. The lines are stable enough for tests to compare parts.
#pragma once

#include <cstdio>

#include "core/device_facts.h"
#include "core/planner_records.h"

namespace spekt::internal {


// Prints both direction plans of a planned (or created) application.
void printPlan(const TransformApp* app, FILE* out);

// Prints one direction plan; `name` labels it ("inverse", "forward").
void printDirectionPlan(const TransformApp* app, const DirectionPlan* plan, const char* name, FILE* out);

// Plans `config` the way createTransformApp does (configuration, then the
// inverse and the forward plan with the retry without Rader's algorithm,
// the checks of what the kernels and the Bluestein tables support yet (9),
// then the parameters of every kernel and the refusal of work-groups the
// device cannot run (9), and for every Bluestein axis the same planning of
// the sub-application that makes its tables) without generating or
// compiling any kernel, prints the result and releases everything. Kinds refused before
// planning (cosine, convolution) and the device's precisions are not
// checked. The device is described by `facts` when non-null (no OpenCL call
// at all), otherwise it is queried through config.deviceRef. Returns the
// first failure.
ResultCode explainPlan(const TransformConfig& config, const DeviceFacts* facts, FILE* out);

}  // namespace spekt::internal
