// Where the per-kernel setup hands over: the tables a kernel reads, then
// the naming of its built-ins, the kernel text and its compilation.
#include "core/convolution_layout.h"
#include "core/group_private.h"
#include "core/integer_math.h"
#include "core/planner_constants.h"
#include "app/kernel_generation.h"
#include "app/rader_spectra.h"

#include <algorithm>

#include "build/program_build.h"
#include "codegen/gen_core.h"
#include "image/app_image.h"
#include "kernels/kernel_assembly.h"
#include "kernels/real_even_kernel.h"
#include "planner/kernel_context.h"
#include "planner/kernel_setup.h"
#include "tables/twiddle_table.h"

namespace spekt::internal {


namespace planner {

// The Rader tables come first: the twiddle table copies the kernel spectra.
ResultCode buildKernelTables(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                             int chain) {
    AxisUpload* up = chain ? &plan->secondUploads[axis][upload] : &plan->uploads[axis][upload];
    ResultCode rc = buildRaderTables(app, up, axis, upload);
    if (rc != kResultSuccess) return rc;
    return buildTwiddleTable(app, plan, axis, upload, inverse, chain);
}

namespace {

// Names the built-ins, writes the kernel text with `write`, compiles it (or
// takes entry `identity` of a loaded image) and drops the text unless it is
// to be printed.
template <class Write>
ResultCode writeAndCompile(TransformApp* app, AxisUpload* upload, uint64_t identity, Write write) {
    KernelGenState* st = &upload->state;
    nameBuiltins(st);
    allocateCodeBuffer(st);
    ResultCode rc = (ResultCode)st->status;
    if (rc == kResultSuccess) rc = write(st);
    if (rc == kResultSuccess) rc = buildKernelProgram(app, upload, identity);
    if (!app->configuration.printKernelSource) releaseCodeBuffer(st);
    releaseCoreValues(st);
    return rc;
}

}  // namespace

ResultCode generateAndBuild(TransformApp* app, AxisUpload* upload, int type, uint64_t identity) {
    return writeAndCompile(app, upload, identity, [type](KernelGenState* st) { return assembleKernel(st, type); });
}

ResultCode generateAndBuildRealKernel(TransformApp* app, AxisUpload* upload, uint64_t identity) {
    return writeAndCompile(app, upload, identity, generateEvenRealToComplexKernel);
}

}  // namespace planner

using namespace planner;

void setupKernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                           int chain, int* type) {
    // The kernel's parameters and launch values read the folded batch.
    applyKernelAdjustments(app, foldBatch(app, plan, axis));
    KernelAdjustments adjustments = {};
    *type = decideKernelParameters(app, plan, axis, upload, inverse, chain, &adjustments);
    applyKernelAdjustments(app, adjustments);
}

// A convolution kernel whose groups would keep more than
// kConvolutionGroupElements values (its sequences are too long even at the
// planned budget) has not run.
static bool convolutionGroupTooLarge(const TransformConfig& c, const KernelGenState& st) {
    if (!st.convolutionHere) return false;
    bool strided = st.axisId != 0 || st.stridedAxis;
    int64_t sequences = strided ? st.groupSize[0].intValue : st.groupSize[1].intValue;
    uint64_t held = convolutionRegisterFactor(c) * (uint64_t)st.transformLength.intValue * (uint64_t)sequences;
    return held > planner::kConvolutionGroupElements;
}

// A group whose private values stay above the device's bound even after the
// planner split its axis would crash a CPU driver's worker thread; it is
// refused instead.
static bool groupPrivateTooLarge(const TransformConfig& c, const KernelGenState& st) {
    return c.groupPrivateBytes != 0 && shapedGroupPrivateBytes(st) > c.groupPrivateBytes;
}

bool kernelGroupTooLarge(const TransformConfig& c, const KernelGenState& st) {
    return convolutionGroupTooLarge(c, st) || groupPrivateTooLarge(c, st);
}

ResultCode setupKernel(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                       int chain) {
    if (app == nullptr || plan == nullptr || axis >= 4 || upload >= 4) return kResultNoApp;
    int type = 0;
    setupKernelParameters(app, plan, axis, upload, inverse, chain, &type);
    AxisUpload* up = chain ? &plan->secondUploads[axis][upload] : &plan->uploads[axis][upload];
    if (kernelGroupTooLarge(app->configuration, up->state)) return kResultNotSupportedYet;
    ResultCode rc = buildKernelTables(app, plan, axis, upload, inverse, chain);
    ImageEntryKind kind = chain ? ImageEntryKind::SecondChain : ImageEntryKind::FirstChain;
    if (rc == kResultSuccess) rc = generateAndBuild(app, up, type, imageEntryIdentity(inverse, axis, upload, kind));
    // The contiguous kernel that runs with the strided layout is counted
    // by the dispatch like a strided one.
    if (up->state.forceStridedAccess) {
        std::swap(up->groupSpan, up->groupBatch);
        up->state.forceStridedAccess = 0;
    }
    return rc;
}

ResultCode setupExtraRealKernel(TransformApp* app, DirectionPlan* plan, int inverse) {
    if (app == nullptr || plan == nullptr) return kResultNoApp;
    setupExtraRealKernelParameters(app, plan, inverse);
    ResultCode rc = buildRealTwiddleTable(app, plan, inverse);
    uint64_t identity = imageEntryIdentity(inverse, 0, 0, ImageEntryKind::ExtraReal);
    if (rc == kResultSuccess) rc = generateAndBuildRealKernel(app, &plan->extraUpload, identity);
    return rc;
}

}  // namespace spekt::internal
