#include "planner/kernel_setup.h"

#include <algorithm>
#include <cstring>

#include "codegen/gen_core.h"
#include "planner/kernel_context.h"

using namespace planner;

void setupKernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                           int chain, int* type) {
    KernelContext k = kernelContext(app, plan, axis, upload, inverse, chain);
    setIdentity(&k);
    setDirectionFlags(&k);
    setStrides(&k);
    setBuffersAndSlots(&k);
    setWorkGroupSize(&k);
    setLaunchFlags(&k);
    setScalingAndZeroRegions(&k);
    setupPrecision(k.st, precisionChoiceOf(app->configuration, (int64_t)app->firstAxis));
    *type = setTypeAndMemory(&k);
    strncpy(k.upload->kernelName, "Spekt_main", sizeof(k.upload->kernelName) - 1);
}

ResultCode setupKernel(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                       int chain) {
    if (app == nullptr || plan == nullptr || axis >= 4 || upload >= 4) return kResultNoApp;
    int type = 0;
    setupKernelParameters(app, plan, axis, upload, inverse, chain, &type);
    ResultCode rc = buildKernelTables(app, plan, axis, upload, inverse, chain);
    AxisUpload* up = chain ? &plan->secondUploads[axis][upload] : &plan->uploads[axis][upload];
    if (rc == kResultSuccess) rc = generateAndBuild(app, up, type);
    // The contiguous kernel that runs with the strided layout is counted
    // by the dispatch like a strided one.
    if (up->state.forceStridedAccess) {
        std::swap(up->groupSpan, up->groupBatch);
        up->state.forceStridedAccess = 0;
    }
    return rc;
}
