// Whether a kernel gives each work-item one whole sequence held as vectors of
// consecutive positions (sequenceInLanes). Only where the configuration asks
// for it (the CPU row) and only for the plain form: a complex power-of-two
// axis 0 of 16 to 128 points on one kernel, single or double precision, whose
// sequences are dense and start on whole vectors, so that every access is an
// aligned vector. The group then holds kLaneSequenceGroupItems sequences, one
// per item along y, like any contiguous first kernel; nothing is shared.
#include <algorithm>

#include "codegen/gen_core.h"
#include "core/kernel_type_codes.h"
#include "core/planner_constants.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

bool plainKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && !st->useBluestein && st->raderCount == 0 &&
           !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere && st->componentCount <= 1 &&
           !anyZeroRegion(*k->cfg);
}

int64_t lanesFor(int64_t N) {
    bool pow2 = N > 0 && (N & (N - 1)) == 0;
    if (!pow2 || N < kLaneSequenceShortest || N > kLaneSequenceLongest) return 0;
    return N < kLaneSequenceWide * kLaneSequenceWide ? kLaneSequenceNarrow : kLaneSequenceWide;
}

// Dense sequences whose every start is a multiple of half a vector of
// complex values (a whole vector of reals), one pointer per buffer, no
// offsets or bound checks.
bool alignedMemory(const KernelGenState* st, int64_t lanes) {
    if (st->inputStride[0].intValue != 1 || st->outputStride[0].intValue != 1) return false;
    for (int d = 1; d < 6; d++)
        if (st->inputStride[d].intValue % (lanes / 2) != 0 || st->outputStride[d].intValue % (lanes / 2) != 0)
            return false;
    return st->inputBlockCount <= 1 && st->outputBlockCount <= 1 && !st->useInputOffset && !st->useOutputOffset &&
           !st->bufferBoundCheck;
}

// Up to kLaneSequenceGroupItems sequences, within the device's limits of a
// group and of its second dimension.
int64_t groupItems(const KernelContext* k) {
    uint64_t items = std::min<uint64_t>(k->plan->axisSizes[0][1], (uint64_t)kLaneSequenceGroupItems);
    const TransformConfig& c = *k->cfg;
    if (c.maxWorkItemSizes[1] != 0) items = std::min(items, c.maxWorkItemSizes[1]);
    if (c.maxWorkGroupSize != 0) items = std::min(items, c.maxWorkGroupSize);
    return items > 0 ? (int64_t)items : 1;
}

void groupOfSequences(KernelContext* k) {
    KernelGenState* st = k->st;
    int64_t items = groupItems(k);
    st->forceStridedAccess = 0;
    k->upload->groupSpan = 1;
    k->upload->groupBatch = (uint64_t)items;
    k->upload->groupTransforms = (uint64_t)items;
    setIntConstant(&st->groupSize[0], 1);
    setIntConstant(&st->groupSize[1], items);
    setIntConstant(&st->groupSize[2], 1);
}

}  // namespace

void setSequenceInLanes(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    int64_t lanes = lanesFor(st->transformLength.intValue);
    bool on = k->cfg->sequenceInLanes > 0 && lanes > 0 && plainKernel(k, type) && plainPrecision(st) &&
              alignedMemory(st, lanes);
    st->sequenceInLanes = on ? lanes : 0;
    if (!on) return;
    groupOfSequences(k);
    // The launch values follow the new group.
    setLaunchFlags(k);
}

}  // namespace planner

}  // namespace spekt::internal
