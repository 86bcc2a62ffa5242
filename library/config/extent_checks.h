// Checks of the configuration against what the device and any plan can
// hold, run once every default is filled in and before anything is planned:
// local memory and the register multiplier, lengths and layout extents,
// offsets, given buffer sizes.
#pragma once

#include "core/device_facts.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// `a` is the filled-in configuration, `callerLocalMemory` the caller's own
// localMemorySize (0 = not set). Results, in the order of checking: 0,
// kResultLocalMemoryTooLarge, kResultLocalMemoryTooSmall,
// kResultMultiplierLimitTooLarge, kResultShapeTooLarge,
// kResultOffsetNotWholeElements, kResultBufferTooSmall and its input, output
// and kernel forms.
ResultCode checkConfiguredExtents(const TransformConfig& a, uint64_t callerLocalMemory, const DeviceFacts& facts);

// The offsets (configured, or taken at dispatch) against the element sizes
// of their buffers: kResultOffsetNotWholeElements or 0.
ResultCode checkOffsetsWholeElements(const TransformConfig& a);

}  // namespace spekt::internal
