// Library-internal steps of creating and destroying an application.
#ifndef SPEKT_INTERFACE_APP_LIFECYCLE_H
#define SPEKT_INTERFACE_APP_LIFECYCLE_H

#include "interface/app_records.h"
#include "interface/device_facts.h"
#include "interface/spekt.h"

// Copies `config` into app->configuration with every default filled in and
// validates it. The device is described by `facts` when non-null (tests use
// made-up devices this way), otherwise it is queried through config.deviceRef.
// On failure the application is destroyed, so the record is zero-filled.
ResultCode applyConfigurationWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts);
ResultCode applyConfiguration(TransformApp* app, const TransformConfig& config);

// createTransformApp with the device described by `facts` (null: queried).
ResultCode createTransformAppWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts);

// Fills the built-in Bluestein padding table for the vendor and precision of
// app->configuration (paddingTableRows, paddingTableThresholds,
// paddingTableLengths). Result 0 or 1 (allocation).
ResultCode buildPaddingTable(TransformApp* app);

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

// Bytes of one complex element of the compute type (8, 16 or 32).
uint64_t computeComplexBytes(const TransformConfig& c);
// Bytes of one real scalar as stored in memory (2, 4, 8 or 16).
uint64_t storageScalarBytes(const TransformConfig& c);

// Raises wideIndexing when a buffer the plan needs (the temporary buffer
// with its Bluestein padding, or any axis's padded size) reaches 2^32
// scalars. Called once the axes of the first plan are planned, before any
// kernel is set up.
void refineWideIndexing(TransformApp* app, const DirectionPlan* plan);

// The Bluestein tables of one axis (chirp and its spectra), made after both
// plans are built from the forward plan (the inverse plan with inverseOnly).
// Call point for the table builders; returns 0 while they do not exist.
ResultCode createBluesteinTables(TransformApp* app, DirectionPlan* plan, uint64_t axis);

#endif  // SPEKT_INTERFACE_APP_LIFECYCLE_H
