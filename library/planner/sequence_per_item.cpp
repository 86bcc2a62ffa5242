// Whether a kernel moves its sequences straight between global memory and the
// registers of its work-items. Only where the configuration asks for it (the
// CPU row) and only for the plain form: the contiguous kernel in the strided
// layout whose items along a sequence hold it exactly in their first and last
// stages' registers, one kernel on the axis, none of the steps that need the
// shared-memory layout.
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

// The registers of the first (and of the last) stage of the work-items along
// one sequence cover it exactly, so that item y holds positions y + v * items.
bool stageCovers(const KernelGenState* st, int64_t radix, int64_t items) {
    if (radix < 2 || radix > 32) return false;
    return st->registersPerRadix[radix] * items == st->transformLength.intValue;
}

// Each group holds whole sequences side by side (the strided layout of a
// contiguous kernel), the items along a sequence in one register group each.
bool itemsHoldSequence(const KernelGenState* st) {
    int64_t items = st->groupSize[1].intValue;
    if (!st->forceStridedAccess || st->registerMultiplier > 1 || st->stageCount < 1) return false;
    if (items == 1) return st->transformLength.intValue <= st->registersPerThread;
    return stageCovers(st, st->stageRadix[0], items) && stageCovers(st, st->stageRadix[st->stageCount - 1], items);
}

bool plainComplex(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && !st->useBluestein && st->raderCount == 0 &&
           !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere && st->componentCount <= 1;
}

}  // namespace

void setSequencePerItem(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    st->sequencePerItem = k->cfg->sequencePerItemDirect > 0 && plainComplex(k, type) && itemsHoldSequence(st) &&
                          !anyZeroRegion(*k->cfg);
}

}  // namespace planner

}  // namespace spekt::internal
