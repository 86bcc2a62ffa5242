// Creation and destruction of an application.
//
// createTransformApp configures, keeps copies of the caller's handles, then
// builds the inverse plan and the forward plan (plan every axis, then set up,
// generate and build every kernel), creates the temporary buffer and the
// Bluestein tables, and with saveImage packs everything into one image. Every
// failure tears the whole application down, so the caller's record is
// zero-filled again.
// The planner only decides; what it reports as adjustments is written into
// the application here, right after each call.
#include "app/half_ends_check.h"
#include "app/support_gate.h"
#include "codegen/gen_core.h"
#include "image/app_image.h"
#include "app/app_lifecycle.h"
#include "planner/axis_planner.h"
#include "app/kernel_generation.h"
#include "app/kept_handles.h"
#include "planner/kernel_setup.h"
#include "core/rader_prime.h"
#include "core/upload_slots.h"

#include <cstdlib>
#include <cstring>

namespace spekt::internal {


namespace {

bool isZeroFilled(const TransformApp* app) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(app);
    for (size_t i = 0; i < sizeof(*app); i++)
        if (bytes[i] != 0) return false;
    return true;
}

void markBuffersChanged(TransformApp* app) {
    DirectionPlan* plans[] = {app->forwardPlan, app->inversePlan};
    for (DirectionPlan* plan : plans) forEveryUploadSlot(plan, [](AxisUpload* u) { u->bufferArgumentsChanged = 1; });
}

// Forgets what a failed planning attempt left for one axis.
void discardAxisPlan(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    for (int u = 0; u < 4; u++) {
        releaseKernelResources(app, &plan->uploads[axis][u]);
        memset(&plan->uploads[axis][u], 0, sizeof(AxisUpload));
    }
    memset(plan->axisSizes[axis], 0, sizeof(plan->axisSizes[axis]));
    memset(plan->uploadLength[axis], 0, sizeof(plan->uploadLength[axis]));
    plan->uploadCount[axis] = 0;
    plan->inKernelReal[axis] = 0;
    if (axis == 0) {
        plan->extraRealKernel = 0;
        releaseKernelResources(app, &plan->extraUpload);
        memset(&plan->extraUpload, 0, sizeof(AxisUpload));
    }
}

// Creation sets every kernel up completely.
const KernelSteps kCreationSteps = {setupKernel, setupExtraRealKernel};

ResultCode buildPlan(TransformApp* app, DirectionPlan** slot, int inverse, const AxisSplit* split) {
    bool firstPlan = app->forwardPlan == nullptr && app->inversePlan == nullptr;
    DirectionPlan* plan = newDirectionPlan(split);
    if (plan == nullptr) return kResultAllocationFailed;
    *slot = plan;
    ResultCode r = planAllAxes(app, plan);
    if (r == kResultSuccess) r = checkPlanSupported(app, plan);
    if (r != kResultSuccess) return r;
    // Both plans have the same sizes; the decision is made once, before any
    // kernel is generated.
    if (firstPlan) refineWideIndexing(app, plan);
    return setupAllKernels(app, plan, inverse, kCreationSteps);
}

ResultCode createBluesteinAxes(TransformApp* app) {
    DirectionPlan* plan = app->configuration.inverseOnly ? app->inversePlan : app->forwardPlan;
    for (uint64_t a = 0; a < app->configuration.dimensionCount; a++) {
        if (!app->usesBluestein[a]) continue;
        ResultCode r = createBluesteinTables(app, plan, a);
        if (r != kResultSuccess) return r;
    }
    return kResultSuccess;
}

ResultCode buildApplication(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts,
                            const AxisSplit* split) {
    ResultCode r = applyConfigurationWithFacts(app, config, facts);
    if (r == kResultSuccess) r = keepCallerHandles(app);
    if (r == kResultSuccess) r = checkConfigurationSupported(app);
    if (r != kResultSuccess) return r;
    const TransformConfig& c = app->configuration;
    if (!c.forwardOnly && (r = buildPlan(app, &app->inversePlan, 1, split)) != kResultSuccess) return r;
    if (!c.inverseOnly && (r = buildPlan(app, &app->forwardPlan, 0, split)) != kResultSuccess) return r;
    if ((r = checkHalfEndsOutOfPlace(app)) != kResultSuccess) return r;
    if ((r = createLibraryTempBuffer(app)) != kResultSuccess) return r;
    if ((r = createBluesteinAxes(app)) != kResultSuccess) return r;
    if ((r = finishImageLoading(app)) != kResultSuccess) return r;
    // The caller may free the loaded image as soon as creation returns.
    app->configuration.imageData = nullptr;
    if (c.saveImage && (r = writeApplicationImage(app)) != kResultSuccess) return r;
    return kResultSuccess;
}

void releaseMem(cl_mem* handle) {
    if (*handle != nullptr && clReleaseMemObject(*handle) == CL_SUCCESS) *handle = nullptr;
}

void releaseTempBuffer(TransformConfig& c) {
    if (c.callerTempBuffer) return;
    if (c.tempBuffer != nullptr) {
        c.tempBufferRequired = 0;
        releaseMem(c.tempBuffer);
        free(c.tempBuffer);
        c.tempBuffer = nullptr;
    }
    free(c.tempBufferSizes);
    c.tempBufferSizes = nullptr;
}

void releasePlan(TransformApp* app, DirectionPlan** slot) {
    if (*slot == nullptr) return;
    forEveryUploadSlot(*slot, [app](AxisUpload* u) { releaseKernelResources(app, u); });
    free(*slot);
    *slot = nullptr;
}

ResultCode createWith(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts,
                      const AxisSplit* split) {
    if (app == nullptr) return kResultNoApp;
    if (!isZeroFilled(app)) return kResultAppNotZeroFilled;
    ResultCode r = buildApplication(app, config, facts, split);
    if (r != kResultSuccess) destroyApplication(app);
    return r;
}

}  // namespace

// The library's own temporary buffer, when the planner asked for one and
// the caller does not supply it.
ResultCode createLibraryTempBuffer(TransformApp* app) {
    TransformConfig& c = app->configuration;
    if (!c.tempBufferRequired || c.tempBuffer != nullptr || c.callerTempBuffer) return kResultSuccess;
    c.tempBuffer = static_cast<cl_mem*>(calloc(1, sizeof(cl_mem)));
    if (c.tempBuffer == nullptr) return kResultAllocationFailed;
    cl_int status = CL_SUCCESS;
    *c.tempBuffer = clCreateBuffer(*c.contextRef, CL_MEM_READ_WRITE, c.tempBufferSizes[0], nullptr, &status);
    if (status != CL_SUCCESS || *c.tempBuffer == nullptr) {
        *c.tempBuffer = nullptr;
        return kResultCreateBufferFailed;
    }
    markBuffersChanged(app);
    return kResultSuccess;
}

ResultCode planAxis(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    if (app == nullptr) return kResultNoApp;
    PlanAdjustments adjustments = {};
    ResultCode r = decideAxisPlan(app, plan, axis, configuredRaderBounds(app->configuration), &adjustments);
    applyPlanAdjustments(app, axis, adjustments);
    return r;
}

// When an axis cannot be split into at most three kernels, it is planned
// once more with Rader's algorithm switched off, so its large primes go to
// Bluestein's algorithm.
ResultCode planAxisWithRetry(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    ResultCode r = planAxis(app, plan, axis);
    if (r != kResultNoDecomposition) return r;
    discardAxisPlan(app, plan, axis);
    PlanAdjustments adjustments = {};
    r = decideAxisPlan(app, plan, axis, raderSwitchedOff(app->configuration), &adjustments);
    // A lowered multiplication bound belongs to the switched-off bounds,
    // which the configuration never takes.
    adjustments.raderMultiplyBound = 0;
    applyPlanAdjustments(app, axis, adjustments);
    return r;
}

ResultCode planAllAxes(TransformApp* app, DirectionPlan* plan) {
    for (uint64_t a = 0; a < app->configuration.dimensionCount; a++) {
        ResultCode r = planAxisWithRetry(app, plan, a);
        if (r != kResultSuccess) return r;
        if (app->usesBluestein[a] && plan->uploadCount[a] > 1 && (r = copySecondChain(plan, a)) != kResultSuccess)
            return r;
    }
    return kResultSuccess;
}

ResultCode setupAllKernels(TransformApp* app, DirectionPlan* plan, int inverse, const KernelSteps& steps) {
    for (uint64_t a = 0; a < app->configuration.dimensionCount; a++) {
        uint64_t count = plan->uploadCount[a];
        for (uint64_t u = 0; u < count; u++) {
            ResultCode r = steps.mainKernel(app, plan, a, u, inverse, 0);
            if (r != kResultSuccess) return r;
        }
        if (app->usesBluestein[a] && count > 1)
            for (uint64_t u = 1; u < count; u++) {
                ResultCode r = steps.mainKernel(app, plan, a, u, inverse, 1);
                if (r != kResultSuccess) return r;
            }
        if (a == 0 && plan->extraRealKernel) {
            ResultCode r = steps.extraRealKernel(app, plan, inverse);
            if (r != kResultSuccess) return r;
        }
    }
    return kResultSuccess;
}

// The second chain of a Bluestein axis starts as a copy of the first; each
// copy gets its own Rader records, since every upload frees its own.
ResultCode copySecondChain(DirectionPlan* plan, uint64_t axis) {
    for (uint64_t u = 0; u < plan->uploadCount[axis] && u < 4; u++) {
        AxisUpload& copy = plan->secondUploads[axis][u];
        copy = plan->uploads[axis][u];
        KernelGenState& st = copy.state;
        if (st.raderRecords == nullptr || st.raderCount <= 0) continue;
        const RaderPrime* original = st.raderRecords;
        st.raderRecords = static_cast<RaderPrime*>(calloc(static_cast<size_t>(st.raderCount), sizeof(RaderPrime)));
        if (st.raderRecords == nullptr) {
            st.raderCount = 0;
            return kResultAllocationFailed;
        }
        memcpy(st.raderRecords, original, static_cast<size_t>(st.raderCount) * sizeof(RaderPrime));
    }
    return kResultSuccess;
}

void releaseKernelResources(TransformApp* app, AxisUpload* upload) {
    (void)app;
    KernelGenState& st = upload->state;
    // The generator's values and text go whatever its status: a kernel whose
    // generation failed still owns them, and printKernelSource keeps the text.
    releaseCoreValues(&st);
    releaseCodeBuffer(&st);
    free(st.raderRecords);
    st.raderRecords = nullptr;
    st.raderCount = 0;
    if (upload->raderPowBufferOwned) releaseMem(&upload->raderPowBuffer);
    upload->raderPowBuffer = nullptr;
    upload->raderPowBufferOwned = 0;
    if (upload->twiddleBufferBorrowed)
        upload->twiddleBuffer = nullptr;
    else
        releaseMem(&upload->twiddleBuffer);
    if (upload->program != nullptr && clReleaseProgram(upload->program) == CL_SUCCESS) upload->program = nullptr;
    if (upload->kernel != nullptr && clReleaseKernel(upload->kernel) == CL_SUCCESS) upload->kernel = nullptr;
    free(upload->binary);
    upload->binary = nullptr;
    upload->binaryBytes = 0;
}

ResultCode createTransformAppWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts) {
    return createWith(app, config, facts, nullptr);
}

ResultCode createTransformAppWithSplit(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts,
                                       const AxisSplit& axis0Split) {
    return createWith(app, config, facts, &axis0Split);
}

DirectionPlan* newDirectionPlan(const AxisSplit* axis0Split) {
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    if (plan != nullptr && axis0Split != nullptr) plan->requiredSplit[0] = *axis0Split;
    return plan;
}

void destroyApplication(TransformApp* app) {
    if (app == nullptr) return;
    TransformConfig& c = app->configuration;
    for (int k = 0; k < SPEKT_RADER_SPECTRUM_CACHE_ENTRIES; k++) {
        free(app->raderKernelData[k]);
        app->raderKernelData[k] = nullptr;
    }
    releaseTempBuffer(c);
    for (int a = 0; a < 4; a++) {
        for (int u = 0; u < 4; u++) releaseMem(&app->raderPowBuffers[a][u]);
        releaseMem(&app->bluesteinMultiplyBuffer[a]);
        releaseMem(&app->bluesteinKernelForward[a]);
        releaseMem(&app->bluesteinKernelInverse[a]);
    }
    releasePlan(app, &app->forwardPlan);
    releasePlan(app, &app->inversePlan);
    free(app->imageData);
    for (int a = 0; a < 4; a++) free(app->bluesteinHostData[a]);
    free(c.paddingTableThresholds);
    free(c.paddingTableLengths);
    releaseKeptHandles(app);
    memset(app, 0, sizeof(*app));
}

}  // namespace spekt::internal
