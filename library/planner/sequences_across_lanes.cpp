// Whether a kernel runs neighbouring sequences as the lanes of its vectors
// (the configuration's sequencesAcrossLanes, set by the CPU row): only for
// the plain form it covers, a complex axis 0 on one kernel whose length is
// not a power of two (those take the lane kernels of one sequence), its
// sequences dense, single or double compute, every
// stage of a radix the mixed lane DFT takes, a twiddle table, and two shared
// arrays of W sequences within the device's local memory (W halves until
// they fit). The group then has one item per butterfly of its widest stage
// and W sequences.
#include "codegen/gen_core.h"
#include "core/kernel_type_codes.h"
#include "core/planner_constants.h"
#include "kernels/lane_vector_stages.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

constexpr int64_t kWidestLanes = 8;

bool plainKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    int64_t N = st->transformLength.intValue;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && (N & (N - 1)) != 0 && !st->useBluestein &&
           st->raderCount == 0 && !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere &&
           st->componentCount <= 1 && !st->sequencePerItem && !st->sequenceInLanes && !st->laneVectors &&
           !anyZeroRegion(*k->cfg);
}

bool plainMemory(const KernelGenState* st) {
    return st->inputStride[0].intValue == 1 && st->outputStride[0].intValue == 1 && st->inputBlockCount <= 1 &&
           st->outputBlockCount <= 1 && !st->useInputOffset && !st->useOutputOffset && !st->bufferBoundCheck;
}

bool stagesCovered(const KernelGenState* st) {
    if (st->stageCount < 1 || (st->stageCount > 1 && !st->useTwiddleLUT)) return false;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (st->stageRader[i] != 0 || !laneMixedRadixCovered(st->stageRadix[i])) return false;
    return true;
}

int64_t widestRadix(const KernelGenState* st) {
    int64_t widest = 2;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (st->stageRadix[i] > widest) widest = st->stageRadix[i];
    return widest;
}

// The widest lanes up to the configuration's whose two arrays fit.
int64_t lanesThatFit(const KernelContext* k) {
    int64_t bytes = 2 * k->st->transformLength.intValue * k->st->complexSize;
    int64_t lanes = k->cfg->sequencesAcrossLanes < kWidestLanes ? k->cfg->sequencesAcrossLanes : kWidestLanes;
    while (lanes >= kNarrowestSequenceLanes && lanes * bytes > (int64_t)k->cfg->localMemorySize) lanes /= 2;
    return lanes >= kNarrowestSequenceLanes && (lanes & (lanes - 1)) == 0 ? lanes : 0;
}

}  // namespace

void setSequencesAcrossLanes(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    st->sequencesAcrossLanes = 0;
    if (k->cfg->sequencesAcrossLanes <= 0 || !plainPrecision(st) || !plainKernel(k, type) || !plainMemory(st) ||
        !stagesCovered(st))
        return;
    int64_t lanes = lanesThatFit(k);
    int64_t items = st->transformLength.intValue / widestRadix(st);
    if (lanes == 0 || (k->cfg->maxWorkGroupSize != 0 && (uint64_t)items > k->cfg->maxWorkGroupSize)) return;
    st->sequencesAcrossLanes = lanes;
    setIntConstant(&st->groupSize[0], items);
    setIntConstant(&st->groupSize[1], 1);
    setIntConstant(&st->groupSize[2], 1);
    k->upload->groupSpan = (uint64_t)items;
    k->upload->groupBatch = (uint64_t)lanes;
    k->upload->groupTransforms = (uint64_t)lanes;
    // Short axes whose usual group held several sequences ran it in the
    // strided layout; this group reads its sequences itself.
    st->forceStridedAccess = 0;
    // The launch values follow the new group.
    setLaunchFlags(k);
}

}  // namespace planner

}  // namespace spekt::internal
