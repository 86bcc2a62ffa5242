// Dispatch internals: the push-constant block of a kernel. dispatchTransform
// (spekt.h) is built from these and from the kernel schedule and launch
// geometry of the planner; tests call them on hand-made records.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "planner/kernel_schedule.h"
#include "planner/launch_geometry.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Enqueues every kernel of one direction on args->queue (dispatchTransform).
ResultCode dispatchDirection(TransformApp* app, int direction, const DispatchArgs* args);

// Size in bytes of the kernel's push-constant block (0: the kernel has none).
uint64_t pushConstantBlockBytes(const AxisUpload* upload);

// Writes the push-constant entries the kernel declares, in the order the
// kernel's PushConsts type lists them, 64-bit each with wideIndexing, else
// 32-bit; returns the bytes written.
uint64_t writePushConstants(const AxisUpload* upload, const uint64_t shift[3], uint8_t* block);

}  // namespace spekt::internal
