// Whether a kernel runs its items as rows whose shared, buffer and twiddle
// addresses grow linearly along the row (affineRowWidth). Only where the
// configuration asks for it (the CPU row) and only for the form whose index
// arithmetic it rewrites: the contiguous complex kernel of a power-of-two
// axis on one kernel, one sequence per group, one register group, in single
// or double precision (computed in single or double).
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


namespace planner {
namespace {

// Rows of eight: a first stage of radix eight then writes whole interleave
// groups of eight, and every later stage's sub-transforms (at least eight
// long) keep their row index out of every division.
constexpr int64_t kWidestRow = 8;

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

bool anyZeroRegion(const TransformConfig& c) {
    for (int d = 0; d < 4; d++)
        if (c.zeroPadAxis[d]) return true;
    return false;
}

bool singleOrDouble(int32_t type) {
    return typePrecision(type) == kPrecisionFloat || typePrecision(type) == kPrecisionDouble;
}

bool plainPrecision(const KernelGenState* st) {
    return singleOrDouble(st->complexType) && singleOrDouble(st->inputBufferType) &&
           singleOrDouble(st->outputBufferType);
}

bool plainKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    return type == kPositionAxisZeroFirst && k->uploadCount == 1 && !st->forceStridedAccess &&
           !st->sequencePerItem && !st->useBluestein && st->raderCount == 0 && !st->convolutionHere &&
           !st->r2cInKernel && !st->r2cPackingHere && st->componentCount <= 1 && st->registerMultiplier <= 1 &&
           st->groupSize[1].intValue == 1 && st->groupSize[2].intValue == 1 && !anyZeroRegion(*k->cfg);
}

// Every stage's radix a power of two; the row is as wide as the first radix
// allows, so that the second stage's sub-transforms are no shorter than it.
// The rows go along the launch's second dimension, which the device bounds.
int64_t rowWidth(const KernelGenState* st, const TransformConfig& c) {
    if (st->stageCount < 1 || !isPowerOfTwo(st->transformLength.intValue)) return 0;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (!isPowerOfTwo(st->stageRadix[i]) || st->stageRader[i]) return 0;
    int64_t width = st->stageRadix[0] < kWidestRow ? st->stageRadix[0] : kWidestRow;
    int64_t items = st->groupSize[0].intValue;
    if (width < 2 || items % width != 0 || (uint64_t)(items / width) > c.maxWorkItemSizes[1]) return 0;
    return width;
}

}  // namespace

void setAffineSharedLayout(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    st->affineRowWidth = 0;
    st->sharedTwoCopies = 0;
    // A kernel whose stages run as vector lanes has its own shared arrays; one
    // whose items hold whole sequences in lanes shares nothing.
    if (st->laneVectors > 0 || st->sequenceInLanes > 0) return;
    if (k->cfg->affineSharedLayout <= 0 || !plainKernel(k, type) || !plainPrecision(st)) return;
    st->affineRowWidth = rowWidth(st, *k->cfg);
    if (st->affineRowWidth <= 0) return;
    st->splitSharedComplex = 1;
    // Two copies of the sequence where they fit: a barrier fewer per stage.
    uint64_t bytes = 2 * (uint64_t)st->transformLength.intValue * (uint64_t)st->complexSize;
    st->sharedTwoCopies = bytes <= k->cfg->localMemorySize ? 1 : 0;
}

}  // namespace planner

}  // namespace spekt::internal
