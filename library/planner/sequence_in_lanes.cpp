// Whether a kernel gives each work-item one whole sequence held as vectors of
// consecutive positions (sequenceInLanes). Only where the configuration asks
// for it (the CPU row) and only for the plain form: a complex power-of-two
// axis 0 of 2 to 128 points on one kernel, single or double precision, whose
// sequences are dense and start on whole vectors, so that every access is an
// aligned vector. The group then holds kLaneSequenceGroupItems sequences, one
// per item along y, like any contiguous first kernel; nothing is shared.
// Sequences of up to kLaneSequenceInOneVector points lie whole in one vector
// of that many positions: an item holds 8 / N neighbouring sequences, which
// must then be adjacent and come in whole vectors along the second dimension.
#include <algorithm>

#include "codegen/gen_core.h"
#include "core/integer_math.h"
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
    if (N <= kLaneSequenceInOneVector) return kLaneSequenceInOneVector;
    return N < kLaneSequenceWide * kLaneSequenceWide ? kLaneSequenceNarrow : kLaneSequenceWide;
}

// Sequences one item holds: several only where they share one vector.
int64_t sequencesPerItem(int64_t N, int64_t lanes) { return N < lanes ? lanes / N : 1; }

// The real vector a load moves: half the lanes of complex values in the
// split form, all of them where the sequences lie whole in one vector.
int64_t vectorPositions(int64_t N, int64_t lanes) { return N <= lanes ? lanes : lanes / 2; }

// Whether stride d multiplies an index that can be non-zero: dimension d
// below the state's dimension count, then the components, then the batch
// (as the kernel's offsets of the higher dimensions take them).
bool strideInUse(const KernelGenState* st, int d) {
    int64_t D = st->dimensionCount;
    if (d == 1) return true;
    if (d < D) return st->axisSizes[d].intValue > 1;
    if (d == D) return st->componentCount > 1;
    return d == D + 1 && st->batchCount.intValue > 1;
}

// Dense sequences whose every start is a multiple of one real vector, one
// pointer per buffer, no offsets or bound checks; sequences that share a
// vector are adjacent and fill whole vectors of the second dimension.
bool alignedMemory(const KernelContext* k, int64_t lanes) {
    const KernelGenState* st = k->st;
    int64_t N = st->transformLength.intValue;
    int64_t positions = vectorPositions(N, lanes);
    int64_t shared = sequencesPerItem(N, lanes);
    if (st->inputStride[0].intValue != 1 || st->outputStride[0].intValue != 1) return false;
    for (int d = shared > 1 ? 2 : 1; d < 6; d++)
        if (strideInUse(st, d) &&
            (st->inputStride[d].intValue % positions != 0 || st->outputStride[d].intValue % positions != 0))
            return false;
    if (shared > 1 && (st->inputStride[1].intValue != N || st->outputStride[1].intValue != N ||
                       k->plan->axisSizes[0][1] % (uint64_t)shared != 0))
        return false;
    return st->inputBlockCount <= 1 && st->outputBlockCount <= 1 && !st->useInputOffset && !st->useOutputOffset &&
           !st->bufferBoundCheck;
}

// Up to kLaneSequenceGroupItems items (kLaneVectorGroupItems where the
// sequences lie in one vector), within the device's limits of a group and of
// its second dimension.
int64_t groupItems(const KernelContext* k, int64_t shared, bool oneVector) {
    uint64_t perGroup = oneVector ? (uint64_t)kLaneVectorGroupItems : (uint64_t)kLaneSequenceGroupItems;
    uint64_t items = std::min<uint64_t>(ceilDiv(k->plan->axisSizes[0][1], (uint64_t)shared), perGroup);
    const TransformConfig& c = *k->cfg;
    if (c.maxWorkItemSizes[1] != 0) items = std::min(items, c.maxWorkItemSizes[1]);
    if (c.maxWorkGroupSize != 0) items = std::min(items, c.maxWorkGroupSize);
    return items > 0 ? (int64_t)items : 1;
}

void groupOfSequences(KernelContext* k, int64_t lanes) {
    KernelGenState* st = k->st;
    int64_t N = st->transformLength.intValue;
    int64_t shared = sequencesPerItem(N, lanes);
    int64_t items = groupItems(k, shared, N <= lanes);
    st->forceStridedAccess = 0;
    k->upload->groupSpan = 1;
    k->upload->groupBatch = (uint64_t)(items * shared);
    k->upload->groupTransforms = (uint64_t)(items * shared);
    setIntConstant(&st->groupSize[0], 1);
    setIntConstant(&st->groupSize[1], items);
    setIntConstant(&st->groupSize[2], 1);
}

}  // namespace

void setSequenceInLanes(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    int64_t lanes = lanesFor(st->transformLength.intValue);
    bool on = k->cfg->sequenceInLanes > 0 && lanes > 0 && plainKernel(k, type) && plainPrecision(st) &&
              alignedMemory(k, lanes);
    st->sequenceInLanes = on ? lanes : 0;
    if (!on) return;
    groupOfSequences(k, lanes);
    // The launch values follow the new group.
    setLaunchFlags(k);
}

}  // namespace planner

}  // namespace spekt::internal
