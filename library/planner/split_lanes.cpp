// Whether a later kernel of a split complex axis 0 holds several neighbouring
// sequences per work-item as the lanes of vectors (splitLanes). Only where
// the configuration asks for it and only for the plain form: reordered
// uploads (the twiddle between the kernels comes after the stages), single or
// double precision, power-of-two radices up to 16, a twiddle table with the
// four-step region, dense elements, one pointer per buffer and an upload
// stride that holds whole vectors of sequences. The group is one row of
// items that share the lanes' sequences; each runs whole butterflies.
#include "codegen/gen_core.h"
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

bool validWidth(int64_t lanes) { return lanes == 4 || lanes == 8; }

// The kernel reads its sequences from group id X and its batch from group id
// Y, so the launch must never exchange them (it does only where a device
// allows fewer groups along Y or Z than along X).
bool groupIdsKept(const TransformConfig& c) {
    return c.maxGroupCount[1] >= c.maxGroupCount[0] && c.maxGroupCount[2] >= c.maxGroupCount[0];
}

bool plainKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroLater && k->uploadCount > 1 && st->reorderActive && !st->useBluestein &&
           st->raderCount == 0 && !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere &&
           !st->multiKernelReal && !st->multiKernelCosine && st->componentCount <= 1 &&
           st->registerMultiplier <= 1 && !st->sequencePerItem && !anyZeroRegion(*k->cfg);
}

bool plainMemory(const KernelGenState* st, int64_t lanes) {
    return st->inputStride[0].intValue == 1 && st->outputStride[0].intValue == 1 && st->inputBlockCount <= 1 &&
           st->outputBlockCount <= 1 && !st->useInputOffset && !st->useOutputOffset && !st->bufferBoundCheck &&
           st->uploadStride.intValue % lanes == 0 && st->useTwiddleLUT && st->useLUT4Step == 1;
}

// The widest radix, or 0 where a stage is not a power of two up to 16.
int64_t widestRadix(const KernelGenState* st) {
    int64_t widest = 0;
    if (st->stageCount < 1) return 0;
    for (int64_t i = 0; i < st->stageCount; i++) {
        int64_t R = st->stageRadix[i];
        if (st->stageRader[i] != 0 || R < 2 || R > 16 || (R & (R - 1)) != 0) return 0;
        if (R > widest) widest = R;
    }
    return widest;
}

// Two planes of real and imaginary parts, each of the group's lanes.
bool sharedFits(const KernelContext* k, int64_t lanes) {
    const KernelGenState* st = k->st;
    int64_t bytes = 2 * st->transformLength.intValue * lanes * st->complexSize;
    return bytes <= (int64_t)k->cfg->localMemorySize;
}

}  // namespace

void setSplitLanes(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    int64_t lanes = k->cfg->splitSequenceLanes;
    st->splitLanes = 0;
    if (!validWidth(lanes) || !groupIdsKept(*k->cfg) || !plainKernel(k, type) || !plainPrecision(st) || !plainMemory(st, lanes)) return;
    int64_t widest = widestRadix(st);
    if (widest == 0 || !sharedFits(k, lanes)) return;
    // One item per butterfly of the widest stage: every stage's butterflies
    // divide evenly among the items.
    int64_t items = st->transformLength.intValue / widest;
    if (k->cfg->maxWorkGroupSize != 0 && (uint64_t)items > k->cfg->maxWorkGroupSize) return;
    st->splitLanes = lanes;
    st->forceStridedAccess = 0;
    k->upload->groupSpan = (uint64_t)lanes;
    k->upload->groupBatch = 1;
    k->upload->groupTransforms = (uint64_t)lanes;
    setIntConstant(&st->groupSize[0], items);
    setIntConstant(&st->groupSize[1], 1);
    setIntConstant(&st->groupSize[2], 1);
    // The launch values follow the new group.
    setLaunchFlags(k);
}

}  // namespace planner

}  // namespace spekt::internal
