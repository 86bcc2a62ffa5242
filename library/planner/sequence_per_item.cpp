// Whether a kernel moves whole sequences straight between global memory and
// the registers of single work-items. Only where the configuration asks for
// it (the CPU row) and only for the plain form: the contiguous kernel in the
// strided layout whose work-items each hold one whole sequence, one kernel
// on the axis, none of the steps that need the shared-memory layout.
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


namespace planner {
namespace {

bool anyZeroRegion(const TransformConfig& c) {
    for (int d = 0; d < 4; d++)
        if (c.zeroPadAxis[d]) return true;
    return false;
}

// One work-item along the sequence, holding all of it in one register group.
bool itemHoldsSequence(const KernelGenState* st) {
    return st->forceStridedAccess && st->groupSize[1].intValue == 1 && st->registerMultiplier <= 1 &&
           st->transformLength.intValue <= st->registersPerThread;
}

bool plainComplex(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && !st->useBluestein && st->raderCount == 0 &&
           !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere && st->componentCount <= 1;
}

}  // namespace

void setSequencePerItem(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    st->sequencePerItem = k->cfg->sequencePerItemDirect > 0 && plainComplex(k, type) && itemHoldsSequence(st) &&
                          !anyZeroRegion(*k->cfg);
}

}  // namespace planner

}  // namespace spekt::internal
