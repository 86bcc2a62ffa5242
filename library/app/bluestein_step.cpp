// The Bluestein tables of one axis: the chirp w in the multiplication
// buffer, and the spectra the convolution multiplies by, made by a
// sub-application of the padded length: the forward transform of w for a
// plan whose stages run forward, and for one whose stages run inverse the
// inverse transform of w (one kernel on the axis, which conjugates it) or
// the forward transform of conj(w) (several kernels). With saveImage the sub-application's image
// becomes the axis's block of the application image; with loadImage the
// sub-application is built from that block.
#include <cstdlib>
#include <cstring>

#include "app/app_lifecycle.h"
#include "app/sub_transform.h"
#include "image/app_image.h"
#include "planner/kernel_context.h"
#include "tables/bluestein_tables.h"
#include "tables/twiddle_layout.h"
#include "tables/twiddle_table.h"

namespace spekt::internal {


namespace {

struct AxisTables {
    uint64_t N, M, bytes;
    bool oneKernel;
    int level;
};

ResultCode createBuffer(TransformApp* app, uint64_t bytes, cl_mem* buffer) {
    cl_int err = CL_SUCCESS;
    *buffer = clCreateBuffer(*app->configuration.contextRef, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    if (err == CL_SUCCESS && *buffer != nullptr) return kResultSuccess;
    *buffer = nullptr;
    return kResultCreateBufferFailed;
}

// The spectra the built plans read: a plan reads the inverse one when its
// stages run inverse, which cosine and sine types III and IV do in the
// forward plan (and type II in the inverse plan).
struct SpectraNeeded {
    bool forward, inverse;
};

SpectraNeeded spectraNeeded(const TransformConfig& c) {
    SpectraNeeded need{false, false};
    if (!c.inverseOnly) (planner::stagesDirection(c, 0) ? need.inverse : need.forward) = true;
    if (!c.forwardOnly) (planner::stagesDirection(c, 1) ? need.inverse : need.forward) = true;
    return need;
}

ResultCode createBuffers(TransformApp* app, uint64_t a, uint64_t bytes) {
    const SpectraNeeded need = spectraNeeded(app->configuration);
    app->bluesteinBufferBytes[a] = bytes;
    ResultCode r = createBuffer(app, bytes, &app->bluesteinMultiplyBuffer[a]);
    if (r == kResultSuccess && need.forward) r = createBuffer(app, bytes, &app->bluesteinKernelForward[a]);
    if (r == kResultSuccess && need.inverse) r = createBuffer(app, bytes, &app->bluesteinKernelInverse[a]);
    return r;
}

}  // namespace

// The sub-application: the padded length with the application's device,
// precision and local memory, tables on, no register multiplier, and only the
// directions the tables need; its kernels take the axis's split
// (bluesteinTableSplit).
TransformConfig bluesteinTableConfig(TransformApp* app, const DirectionPlan* plan, uint64_t a) {
    const TransformConfig& c = app->configuration;
    const bool oneKernel = plan->uploadCount[a] <= 1;
    TransformConfig sub = subTransformConfig(app, plan->axisSizes[a][a]);
    sub.localMemorySize = c.localMemorySize;
    sub.twiddleTable4Step = 1;
    sub.registerMultiplierLimit = 1;
    sub.keepUploadOrder = 1;
    sub.separateInputBuffer = 1;
    const SpectraNeeded need = spectraNeeded(c);
    sub.forwardOnly = !need.inverse || !oneKernel;
    sub.inverseOnly = !need.forward && oneKernel;
    if (a >= 1) {
        // Kernels of the strided kind the axis has, with its divisor as planned (none for
        // cosine and sine kinds).
        sub.noContiguousAxis = 1;
        sub.stridedGroupDivisor = c.stridedGroupDivisor != 0 ? c.stridedGroupDivisor : 1;
    }
    sub.buffer = need.forward ? &app->bluesteinKernelForward[a] : &app->bluesteinKernelInverse[a];
    sub.inputBuffer = &app->bluesteinMultiplyBuffer[a];
    sub.saveImage = c.saveImage;
    return sub;
}

// The spectra are laid out in the digit order of the kernels that make them, the order the
// axis's own kernels read.
AxisSplit bluesteinTableSplit(const DirectionPlan* plan, uint64_t a) {
    AxisSplit split{};
    split.uploadCount = plan->uploadCount[a];
    for (uint64_t u = 0; u < split.uploadCount && u < 4; u++) split.uploadLength[u] = plan->uploadLength[a][u];
    return split;
}

// The spectra are laid out as the sub-application's kernels leave them, which the axis's own
// kernels read only when both split the padded length alike.
bool bluesteinTablesSplitAlike(const DirectionPlan* plan, uint64_t a, const TransformApp& tables) {
    const DirectionPlan* own = tables.forwardPlan != nullptr ? tables.forwardPlan : tables.inversePlan;
    if (own == nullptr || own->uploadCount[0] != plan->uploadCount[a]) return false;
    for (uint64_t u = 0; u < plan->uploadCount[a] && u < 4; u++)
        if (own->uploadLength[0][u] != plan->uploadLength[a][u]) return false;
    return true;
}

namespace {

ResultCode openWithImage(TransformApp* app, TransformConfig config, const AxisSplit& split, SubTransform* sub) {
    if (app->configuration.loadImage) {
        const uint8_t* block = nullptr;
        uint64_t bytes = 0;
        ResultCode r = readImageBlock(app, &block, &bytes);
        if (r != kResultSuccess) return r;
        config.loadImage = 1;
        config.imageData = block;
        config.imageSize = bytes;
    }
    return openSubTransform(app, config, &split, sub);
}

ResultCode keepImage(TransformApp* app, uint64_t a, const SubTransform& sub) {
    if (!app->configuration.saveImage) return kResultSuccess;
    app->bluesteinHostData[a] = malloc(sub.app.imageBytes);
    if (app->bluesteinHostData[a] == nullptr) return kResultAllocationFailed;
    memcpy(app->bluesteinHostData[a], sub.app.imageData, sub.app.imageBytes);
    app->bluesteinHostBytes[a] = sub.app.imageBytes;
    return kResultSuccess;
}

// The spectra, in the order the image of the sub-application needs no
// knowledge of: the conjugate chirp first (several kernels), then w.
ResultCode makeSpectra(TransformApp* app, uint64_t a, const AxisTables& t, SubTransform* sub, void* host) {
    const SpectraNeeded need = spectraNeeded(app->configuration);
    cl_mem chirp = app->bluesteinMultiplyBuffer[a];
    ResultCode r = kResultSuccess;
    if (!t.oneKernel && need.inverse) {
        r = bluesteinChirp(t.N, t.M, t.level, true, host);
        if (r == kResultSuccess) r = writeSubBuffer(sub, chirp, host);
        if (r == kResultSuccess) r = runSubTransform(sub, kForward, chirp, app->bluesteinKernelInverse[a]);
    }
    if (r == kResultSuccess) r = bluesteinChirp(t.N, t.M, t.level, false, host);
    if (r == kResultSuccess) r = writeSubBuffer(sub, chirp, host);
    if (r == kResultSuccess && need.forward)
        r = runSubTransform(sub, kForward, chirp, app->bluesteinKernelForward[a]);
    if (r == kResultSuccess && t.oneKernel && need.inverse)
        r = runSubTransform(sub, kInverse, chirp, app->bluesteinKernelInverse[a]);
    return r;
}

}  // namespace

// The tables serve both plans, which must therefore pad the axis alike.
bool bluesteinPlansPadAlike(const TransformApp* app, uint64_t a) {
    const DirectionPlan* f = app->forwardPlan;
    const DirectionPlan* i = app->inversePlan;
    if (f == nullptr || i == nullptr) return true;
    return f->axisSizes[a][a] == i->axisSizes[a][a] && f->uploadCount[a] == i->uploadCount[a];
}

ResultCode createBluesteinTables(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    if (plan == nullptr || axis >= 4) return kResultPlanMissing;
    if (!bluesteinPlansPadAlike(app, axis)) return kResultNotSupportedYet;
    AxisTables t{};
    t.N = bluesteinDataLength(app, plan, axis);
    t.M = plan->axisSizes[axis][axis];
    t.level = tablePrecisionLevel(app->configuration);
    t.bytes = t.M * (uint64_t)twiddleEntryBytes(t.level);
    t.oneKernel = plan->uploadCount[axis] <= 1;
    ResultCode r = createBuffers(app, axis, t.bytes);
    if (r != kResultSuccess) return r;
    void* host = malloc(t.bytes);
    if (host == nullptr) return kResultAllocationFailed;
    SubTransform sub;
    r = openWithImage(app, bluesteinTableConfig(app, plan, axis), bluesteinTableSplit(plan, axis), &sub);
    if (r == kResultSuccess && !bluesteinTablesSplitAlike(plan, axis, sub.app)) {
        closeSubTransform(&sub);
        r = kResultNotSupportedYet;
    } else if (r == kResultSuccess) {
        r = makeSpectra(app, axis, t, &sub, host);
        if (r == kResultSuccess) r = keepImage(app, axis, sub);
        closeSubTransform(&sub);
    }
    free(host);
    return r;
}

}  // namespace spekt::internal
