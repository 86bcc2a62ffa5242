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

// createTransformAppWithFacts whose axis 0 takes the kernels `axis0Split`
// gives in both plans, whatever the planner would choose.
ResultCode createTransformAppWithSplit(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts,
                                       const AxisSplit& axis0Split);

// A zero-filled direction plan whose axis 0 must take `axis0Split` (null:
// the planner chooses); null when the allocation fails.
DirectionPlan* newDirectionPlan(const AxisSplit* axis0Split);

// Releases everything the application holds and zero-fills the record
// (destroyTransformApp). Harmless on a zero-filled record.
void destroyApplication(TransformApp* app);

// Frees one upload's kernel objects, tables, generator values, code text and
// Rader records. Runs whatever the generator status; harmless when repeated.
void releaseKernelResources(TransformApp* app, AxisUpload* upload);

// Plans one axis with the configured Rader bounds (decideAxisPlan) and
// writes the planner's adjustments into the application, whatever the
// result. Results as decideAxisPlan.
ResultCode planAxis(TransformApp* app, DirectionPlan* plan, uint64_t axis);

// Plans one axis; when it cannot be split into at most three kernels
// (3002), plans it once more with Rader's algorithm switched off. The
// configuration keeps its Rader bounds.
ResultCode planAxisWithRetry(TransformApp* app, DirectionPlan* plan, uint64_t axis);

// Plans every axis of `plan` with the retry and copies the first chain of
// every Bluestein axis with several uploads into its second chain. Returns
// the first failure.
ResultCode planAllAxes(TransformApp* app, DirectionPlan* plan);

// What is done with each kernel of a planned direction: creation sets it
// up completely (setupKernel, setupExtraRealKernel); the plan explainer
// stops after its parameters.
struct KernelSteps {
    ResultCode (*mainKernel)(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                             int chain);
    ResultCode (*extraRealKernel)(TransformApp* app, DirectionPlan* plan, int inverse);
};

// Runs `steps` on every kernel of a planned direction in creation order:
// per axis the first chain, the second chain of a Bluestein axis, and after
// axis 0 the extra real kernel. Returns the first failure.
ResultCode setupAllKernels(TransformApp* app, DirectionPlan* plan, int inverse, const KernelSteps& steps);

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

// The configuration of the sub-application that makes the tables of Bluestein axis `axis` of
// `plan` (its buffers are the application's table buffers).
TransformConfig bluesteinTableConfig(TransformApp* app, const DirectionPlan* plan, uint64_t axis);

// The kernels the sub-application of those tables must take: the axis's own.
AxisSplit bluesteinTableSplit(const DirectionPlan* plan, uint64_t axis);

// Whether the planned sub-application `tables` splits the padded length of Bluestein axis `axis`
// of `plan` over the same kernels, so that the axis reads the spectra in the order they are left.
bool bluesteinTablesSplitAlike(const DirectionPlan* plan, uint64_t axis, const TransformApp& tables);

// Whether both plans pad a Bluestein axis to the same length in the same number of kernels, as
// its tables, which serve both, need (true when only one plan is built).
bool bluesteinPlansPadAlike(const TransformApp* app, uint64_t axis);

}  // namespace spekt::internal
