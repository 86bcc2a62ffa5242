// Checks of a dispatch's untrusted values before any kernel is enqueued: the
// offsets it asks for, and the sizes of the cl_mem objects the kernels will
// read and write against the bytes their layout addresses.
#pragma once

#include "core/app_records.h"
#include "planner/kernel_schedule.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Without offsetsAtDispatch the kernels hold the configured offsets as
// constants: a DispatchArgs offset is then either 0 (not set) or the
// configured value, else kResultOffsetNeedsOffsetsAtDispatch.
// With offsetsAtDispatch every offset of args is taken, and each must be a
// whole number of its buffer's elements (kResultOffsetNotWholeElements).
ResultCode checkDispatchOffsets(const TransformApp* app, const DispatchArgs* args);

// Every buffer bound by one of the `count` kernels (their bindings already
// chosen) holds at least its offset plus the bytes addressed in it:
// 0, kResultBufferSizeUnknown, or the too-small code of the buffer.
ResultCode checkBoundBufferSizes(const TransformApp* app, const ScheduledKernel* kernels, int count);

}  // namespace spekt::internal
