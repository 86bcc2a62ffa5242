// Whether a kernel runs its stages as vector lanes (the configuration's
// laneVectorWidth, set by the CPU row): only for the plain form it covers,
// a complex axis 0 on one kernel in the contiguous layout whose sequences
// are dense in memory, single or double compute, power-of-two radices up to
// 16, each stage with at least one vector of butterflies per sequence, a
// twiddle table, and room for two split shared arrays. Everything else keeps
// the usual kernels. A kernel in lanes runs only as many items along a
// sequence as its widest stage has vectors of butterflies.
//
// The first kernel of a split complex axis 0 (splitFirstLanes) takes the
// same stages: its sequences are dense too, a group holds as many of them as
// a vector has lanes, and it writes them transposed (see
// kernels/lane_vector_split_first.h). It needs the reordered split, whose
// first kernel has no twiddle between the kernels, and whole groups of
// sequences whose outputs are neighbours.
#include "core/kernel_type_codes.h"
#include "codegen/gen_core.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

bool validWidth(int64_t lanes) { return lanes == 2 || lanes == 4 || lanes == 8; }

bool plainPrecision(const TransformConfig& c) {
    return !c.precisionHalf && !c.precisionHalfMemoryOnly && !c.precisionDoubleDouble &&
           !c.precisionDoubleDoubleCompute;
}

bool plainKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && !st->useBluestein && st->raderCount == 0 &&
           !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere && st->componentCount <= 1 &&
           !st->forceStridedAccess && !st->stridedAxis && st->registerMultiplier <= 1 && !st->sequencePerItem &&
           !st->sequenceInLanes;
}

bool splitFirstKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    return c.splitFirstLanes > 0 && type == kPositionAxisZeroFirst && k->uploadCount > 1 && st->reorderActive &&
           st->forceStridedAccess && !st->useBluestein && st->raderCount == 0 && !st->convolutionHere &&
           !st->r2cInKernel && !st->r2cPackingHere && !st->multiKernelReal && !st->multiKernelCosine &&
           st->componentCount <= 1 && st->registerMultiplier <= 1 && !st->sequencePerItem && !st->sequenceInLanes &&
           c.maxGroupCount[1] >= c.maxGroupCount[0] && c.maxGroupCount[2] >= c.maxGroupCount[0];
}

// The group's sequences have neighbouring outputs only in whole runs of
// `lanes` (M / r of them, see kernels/lane_vector_split_first.h).
bool splitGroupsWhole(const KernelGenState* st, int64_t lanes) {
    int64_t L = st->transformLength.intValue;
    int64_t r = L > 0 ? st->lastUploadStride / L : 0;
    if (r < 1) r = 1;
    int64_t M = L > 0 ? st->axisLength.intValue / L : 0;
    return M % r == 0 && (M / r) % lanes == 0;
}

// Dense sequences, one pointer per buffer, no offsets or bound checks.
bool plainMemory(const KernelGenState* st) {
    return st->inputStride[0].intValue == 1 && st->outputStride[0].intValue == 1 && st->inputBlockCount <= 1 &&
           st->outputBlockCount <= 1 && !st->useInputOffset && !st->useOutputOffset && !st->bufferBoundCheck;
}

// The kernel's two split arrays (real and imaginary planes of the group's
// sequences each): all the local memory it declares.
int64_t planeBytes(const KernelContext* k, int64_t sequences) {
    const KernelGenState* st = k->st;
    return 2 * st->transformLength.intValue * sequences * st->complexSize;
}

bool sharedFits(const KernelContext* k, int64_t sequences) {
    return planeBytes(k, sequences) <= (int64_t)k->cfg->localMemorySize;
}

// The first kernel of a split axis keeps its planes within half the local
// memory: eight sequences of 4096 points in double (1 MiB) were no faster
// than four (262144 double, 3 cores, alternated: 97 to 105 ms a pair against
// 89 to 100 at 64 MiB, 309 to 324 against 316 to 346 at 256 MiB, 1048576 the
// same within the spread).
bool splitSharedFits(const KernelContext* k, int64_t sequences) {
    return 2 * planeBytes(k, sequences) <= (int64_t)k->cfg->localMemorySize;
}

bool stagesFit(const KernelGenState* st, int64_t lanes) {
    int64_t N = st->transformLength.intValue;
    if (st->stageCount < 2 || !st->useTwiddleLUT) return false;
    for (int64_t i = 0; i < st->stageCount; i++) {
        int64_t R = st->stageRadix[i];
        if (st->stageRader[i] != 0 || R < 2 || R > 16 || (R & (R - 1)) != 0 || N % (R * lanes) != 0) return false;
    }
    return true;
}

// The items along a sequence: one vector of butterflies each in the stage of
// the largest radix, more in the others. The group the planner sized for the
// usual kernels has `lanes` times as many, which found nothing to do in most
// stages and still cost the compiler's loops over them at every barrier
// (N = 1024 single: 128 items, of which 16 worked in three stages).
int64_t itemsAlongSequence(const KernelGenState* st, int64_t lanes) {
    int64_t widest = 2;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (st->stageRadix[i] > widest) widest = st->stageRadix[i];
    return st->transformLength.intValue / (widest * lanes);
}

void setSplitFirst(KernelContext* k, int64_t lanes) {
    KernelGenState* st = k->st;
    int64_t items = itemsAlongSequence(st, lanes);
    st->laneVectors = lanes;
    st->laneSplitFirst = 1;
    st->forceStridedAccess = 0;
    setIntConstant(&st->groupSize[0], items);
    setIntConstant(&st->groupSize[1], lanes);
    setIntConstant(&st->groupSize[2], 1);
    k->upload->groupSpan = (uint64_t)items;
    k->upload->groupBatch = (uint64_t)lanes;
    k->upload->groupTransforms = (uint64_t)lanes;
    // The launch values follow the new group.
    setLaunchFlags(k);
}

}  // namespace

void setLaneVectors(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    int64_t lanes = k->cfg->laneVectorWidth;
    st->laneSplitFirst = 0;
    bool common = validWidth(lanes) && plainPrecision(*k->cfg) && !anyZeroRegion(*k->cfg) && plainMemory(st) &&
                  stagesFit(st, lanes);
    if (common && splitFirstKernel(k, type)) {
        // Half the lanes halve the group's sequences and its shared planes.
        int64_t split = lanes;
        while (split > 4 && !splitSharedFits(k, split)) split /= 2;
        if (splitGroupsWhole(st, split) && splitSharedFits(k, split) && stagesFit(st, split)) {
            setSplitFirst(k, split);
            return;
        }
    }
    bool on = common && plainKernel(k, type) && sharedFits(k, st->groupSize[1].intValue);
    st->laneVectors = on ? lanes : 0;
    if (!on) return;
    int64_t items = itemsAlongSequence(st, lanes);
    setIntConstant(&st->groupSize[0], items);
    k->upload->groupSpan = (uint64_t)items;
}

}  // namespace planner

}  // namespace spekt::internal
