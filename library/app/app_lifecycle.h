// Library-internal steps of creating and destroying an application.
#pragma once

#include "core/app_records.h"
#include "config/apply_configuration.h"
#include "core/device_facts.h"
#include "core/element_sizes.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// createTransformApp with the device described by `facts` (null: queried).
ResultCode createTransformAppWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts);

// Releases everything the application holds and zero-fills the record
// (destroyTransformApp). Harmless on a zero-filled record.
void destroyApplication(TransformApp* app);

// Frees one upload's kernel objects, tables, generator values, code text and
// Rader records. Runs whatever the generator status; harmless when repeated.
void releaseKernelResources(TransformApp* app, AxisUpload* upload);

// Plans one axis; when it cannot be split into at most three kernels
// (3002), plans it once more with Rader's algorithm switched off, then
// restores the two Rader bounds.
ResultCode planAxisWithRetry(TransformApp* app, DirectionPlan* plan, uint64_t axis);

// Creates the temporary buffer when the planner asked for one
// (tempBufferRequired) and the caller does not supply it (callerTempBuffer
// off): tempBufferSizes[0] bytes in the caller's context, then every upload
// rebinds its buffers. Results: 0, 1, 4001.
ResultCode createLibraryTempBuffer(TransformApp* app);

// Copies the first-chain uploads of a Bluestein axis into its second chain;
// each copy gets its own Rader records. Result 0 or 1 (allocation).
ResultCode copySecondChain(DirectionPlan* plan, uint64_t axis);

// The Bluestein tables of one axis (chirp and its spectra), made after both
// plans are built from the forward plan (the inverse plan with inverseOnly).
// 9 when the two plans pad the axis differently.
ResultCode createBluesteinTables(TransformApp* app, DirectionPlan* plan, uint64_t axis);

}  // namespace spekt::internal
