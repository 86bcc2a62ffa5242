// The extra post-processing kernel of an even-length real-to-complex axis 0:
// the axis is transformed as a half-length complex transform and this
// kernel turns its result into the spectrum of the real sequence (and back).
#include <algorithm>
#include <cstring>

#include "planner/buffer_roles.h"
#include "planner/role_query_app.h"
#include "codegen/gen_core.h"
#include "core/element_sizes.h"
#include "planner/kernel_context.h"
#include "planner/kernel_setup.h"
#include "core/numeric_constants.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"

namespace spekt::internal {


using namespace planner;

namespace {

int64_t i64(uint64_t v) { return (int64_t)v; }

// The kernel that finishes axis 0 in the forward plan writes what the extra
// kernel reads; in the inverse plan the extra kernel writes what the first
// chain's last upload reads.
const KernelGenState* strideDonor(const DirectionPlan* plan, const TransformApp* app, int inverse) {
    // An upload count of 0 is taken as 1, since uploads - 1 would otherwise wrap to a huge index.
    uint64_t uploads = std::max<uint64_t>(1, plan->uploadCount[0]);
    if (inverse) return &plan->uploads[0][uploads - 1].state;
    // A Bluestein axis of several uploads finishes in its second chain on the highest upload, the
    // one whose output chooseOutputRole places outside Temp. With one upload the first chain's
    // state serves.
    if (app->usesBluestein[0] && uploads > 1) return &plan->secondUploads[0][uploads - 1].state;
    return &plan->uploads[0][0].state;
}

// The batch count the kernel is planned with. A foldedBatch above 1 replaces batchCount only for a
// plain one-dimensional transform with one batch and one component: foldedBatch 64 then gives 64,
// while the same plan with two components keeps its batchCount of 1.
uint64_t extraBatch(const TransformApp* app) {
    const TransformConfig& c = app->configuration;
    bool folded = c.dimensionCount == 1 && c.axisLength[1] == 1 && c.batchCount == 1 && app->foldedBatch > 1 &&
                  !c.convolution && c.componentCount == 1;
    return folded ? app->foldedBatch : c.batchCount;
}

RoleQuery extraRoleQuery(const TransformApp* app, const DirectionPlan* plan, int inverse) {
    const TransformConfig& c = app->configuration;
    RoleQuery q = {};
    q.inverse = inverse;
    q.axis = 0;
    q.upload = 0;
    q.uploadCount = plan->uploadCount[0];
    q.kernelInverse = inverse;
    // Reordering needs at least two uploads and no Bluestein on the axis. extraIdentity applies
    // the same condition to the state; the two must agree, or the roles chosen here would not
    // match the kernel's own flag.
    q.reorderActive = plan->uploadCount[0] >= 2 && !app->usesBluestein[0] && c.reorderUploads;
    q.usesBluestein = app->usesBluestein[0] != 0;
    q.multiKernelReal = plan->uploadCount[0] > 1;
    q.planHasExtraRealKernel = 1;
    setApplicationRoleFields(app, &q);
    return q;
}

// Fills the state fields that come straight from the configuration and the plan. The kernel poses
// as upload 0 of axis 0 in the first chain but keeps the axis's real upload count.
void extraIdentity(const TransformApp* app, DirectionPlan* plan, KernelGenState* st, int inverse) {
    const TransformConfig& c = app->configuration;
    uint64_t uploads = plan->uploadCount[0];
    st->axisId = 0;
    st->uploadId = 0;
    st->uploadCount = i64(uploads);
    st->chainIndex = 0;
    st->dimensionCount = i64(c.dimensionCount);
    st->reorderActive = (uploads >= 2 && !app->usesBluestein[0]) ? (c.reorderUploads != 0) : 0;
    st->axisLengthConfig = i64(c.axisLength[0]);
    // Both lengths are the full real length, not the half length that the axis's own kernels
    // transform.
    setIntConstant(&st->axisLength, i64(c.axisLength[0]));
    setIntConstant(&st->transformLength, i64(c.axisLength[0]));
    st->otherAxesProduct = 1;
    st->piValue = strtold(kPiText, nullptr);
    st->wideIndexing = c.wideIndexing != 0;
    st->waveSize = i64(c.waveSize);
    st->sharedBanks = i64(c.sharedBankCount);
    st->codeCapacity = i64(c.codeBufferBytes);
    st->tempCapacity = i64(c.fragmentBufferBytes);
    st->inverse = inverse;
    st->inverseStages = inverse;
    st->registersPerThread = kExtraRealRegisters;
    st->minRegisters = kExtraRealRegisters;
    st->registerMultiplier = 1;
    bool dd = c.precisionDoubleDouble || c.precisionDoubleDoubleCompute;
    bool dbl = c.precisionDouble || c.precisionDoubleCompute;
    // Double-double wins over double when both are set, and whatever is neither gets level 0 with
    // the single-precision complex size. The flags for memory and for compute precision count
    // alike, because the level describes the arithmetic.
    st->precisionLevel = dd ? 3 : (dbl ? 1 : 0);
    st->complexSize = i64(dd ? kComplexBytesDoubleDouble : (dbl ? kComplexBytesDouble : kComplexBytesSingle));
    st->splitSharedComplex = dd;
    for (int d = 0; d < 4; d++) setIntConstant(&st->axisSizes[d], i64(c.axisLength[d]));
    setIntConstant(&st->batchCount, i64(extraBatch(app)));
    st->componentCount = c.componentCount > 0 ? i64(c.componentCount) : 1;
    st->convolutionHere = c.dimensionCount == 1 && c.convolution;
    st->normalizeHere = c.normalizeInverse != 0;
    st->zeroPadMode = c.zeroPadMode != 0;
    for (int d = 0; d < 4; d++) {
        st->zeroPadAxis[d] = c.zeroPadAxis[d] != 0;
        st->zeroPadStart[d] = i64(c.zeroPadStart[d]);
        st->zeroPadEnd[d] = i64(c.zeroPadEnd[d]);
    }
}

void extraGroups(const TransformApp* app, AxisUpload* up) {
    const TransformConfig& c = app->configuration;
    KernelGenState* st = &up->state;
    // The lower bound of 1 keeps the group size usable as a divisor below when the configured
    // limit is 0.
    uint64_t x = std::min<uint64_t>(kExtraRealGroupThreads, std::max<uint64_t>(1, c.maxWorkGroupSize));
    up->groupSpan = x;
    up->groupBatch = 1;
    up->groupTransforms = 1;
    up->launchSpan = c.axisLength[0];
    setIntConstant(&st->groupSize[0], i64(x));
    setIntConstant(&st->groupSize[1], 1);
    setIntConstant(&st->groupSize[2], 1);
    uint64_t elements = 1;
    for (uint64_t d = 0; d < c.dimensionCount; d++) elements *= c.axisLength[d];
    // The whole grid is counted along x, with two elements to a thread: 1024 by 8 elements and x =
    // 64 give 8192 / 128 = 64 groups, and a remainder adds one more. Kernels, components and
    // batches multiply into z.
    uint64_t counts[3] = {ceilDiv(elements, 2 * x), 1, c.kernelCount * c.componentCount * extraBatch(app)};
    st->groupIdSwap = 0;
    // Moves a long z count to x when the device allows more groups there. With limits of 100000 in
    // x and 1000 in z, counts of 10 and 5000 are exchanged, and neither then exceeds its limit.
    if (c.maxGroupCount[2] < c.maxGroupCount[0] && c.maxGroupCount[2] < counts[2] && counts[0] < counts[2]) {
        st->groupIdSwap = 2;
        std::swap(counts[0], counts[2]);
    }
    // Compared after the exchange, so a shift is requested only for a dimension that is still over
    // its limit.
    for (int i = 0; i < 3; i++) st->useWorkGroupShift[i] = counts[i] > c.maxGroupCount[i];
    st->useTwiddleLUT = c.twiddleTableMode == 1;
    st->useLUT4Step = c.twiddleTable4Step == 1;
    st->useInputOffset = st->useOutputOffset = c.offsetsAtDispatch != 0;
    st->useKernelOffset = c.offsetsAtDispatch && c.convolution;
    // Each flag that is on takes one index-sized push constant. One shifted dimension plus
    // dispatch offsets without convolution makes three, in the wide or narrow index size.
    int64_t flags = st->useWorkGroupShift[0] + st->useWorkGroupShift[1] + st->useWorkGroupShift[2] +
                    st->useInputOffset + st->useOutputOffset + st->useKernelOffset;
    st->pushConstantBytes = flags * i64(c.wideIndexing ? kPushConstantWideBytes : kPushConstantNarrowBytes);
    st->pushConstantCount = st->pushConstantBytes;
}

}  // namespace

// Completes the state of plan->extraUpload. The kernels of axis 0 must be set up before this call,
// because the strides are copied from one of them.
void setupExtraRealKernelParameters(const TransformApp* app, DirectionPlan* plan, int inverse) {
    AxisUpload* up = &plan->extraUpload;
    KernelGenState* st = &up->state;
    const TransformConfig& c = app->configuration;
    extraIdentity(app, plan, st, inverse);
    const KernelGenState* donor = strideDonor(plan, app, inverse);
    // The neighbour's side that touches the same data is copied: what the forward axis wrote, or
    // what the inverse axis will read. Both sides of this kernel start from that one layout.
    const CodeValue* strides = inverse ? donor->inputStride : donor->outputStride;
    for (int i = 0; i < 6; i++) {
        st->inputStride[i] = strides[i];
        st->outputStride[i] = strides[i];
    }
    up->slotCount = 2;
    up->kernelSlot = 0;
    BufferRole input = BufferRole::Buffer, output = BufferRole::Buffer;
    chooseExtraKernelRoles(extraRoleQuery(app, plan, inverse), &input, &output);
    // The inverse kernel may read a caller's buffer and write the one the
    // half-length transform reads: the input then has that buffer's strides.
    if (input == BufferRole::Input) laySourceStrides(c, 0, c.inputBufferStride, st->inputStride);
    // The roles have to be settled by now, as they select the block sizes and the offsets of each
    // side.
    setBlocksAndOffsets(st, c, input, output);
    up->bufferArgumentsChanged = 1;
    up->offsetArgumentsChanged = 1;
    extraGroups(app, up);
    setupPrecision(st, precisionChoiceOf(c, (int64_t)app->firstAxis));
    // The buffer types are copied from the memory types, so this must stay after setupPrecision;
    // the element sizes below are in turn derived from the copied types.
    st->inputBufferType = st->inputMemComplexType;
    st->outputBufferType = st->outputMemComplexType;
    st->inputElementBytes = (int64_t)elementBytesOfType(st->inputBufferType);
    st->outputElementBytes = (int64_t)elementBytesOfType(st->outputBufferType);
    strncpy(up->kernelName, "Spekt_main_R2C", sizeof(up->kernelName) - 1);
}

}  // namespace spekt::internal
