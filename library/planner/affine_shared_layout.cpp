// Whether a kernel runs its items as rows whose shared, buffer and twiddle
// addresses grow linearly along the row (affineRowWidth). Only where the
// configuration asks for it (the CPU row) and only for the form whose index
// arithmetic it rewrites: the contiguous complex kernel of a power-of-two
// axis on one kernel, one sequence per group, one register group, in single
// or double precision (computed in single or double); and, with the items
// along local id X instead (affineStrided), the kernels of a split complex
// axis 0 in the strided layout whose group shape keeps every division off
// the item.
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"
#include "planner/plain_kernel_checks.h"

namespace spekt::internal {


namespace planner {
namespace {

// Rows of eight: a first stage of radix eight then writes whole interleave
// groups of eight, and every later stage's sub-transforms (at least eight
// long) keep their row index out of every division.
constexpr int64_t kWidestRow = 8;

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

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

// The first kernel of a split axis in the strided layout: its read walks
// whole rows of the group (items dividing the length), its reordered write
// whole sequences side by side.
bool tilesWithoutDivision(const KernelGenState* st) {
    int64_t width = st->groupSize[0].intValue, length = st->transformLength.intValue;
    int64_t items = width * st->groupSize[1].intValue;
    return width >= 2 && items <= length && length % items == 0;
}

// A split complex axis 0: the later kernels take neighbouring sequences
// along local id X, as many as divide the distance between the elements of
// one; the first one does where it runs in the strided layout.
bool plainStridedKernel(const KernelContext* k, int type) {
    const KernelGenState* st = k->st;
    int64_t width = st->groupSize[0].intValue, stride = st->uploadStride.intValue;
    bool first = type == kPositionAxisZeroFirst && st->forceStridedAccess && st->stridedAxis &&
                 st->reorderActive && tilesWithoutDivision(st);
    bool later = type == kPositionAxisZeroLater && width >= 2 && stride % width == 0;
    return (first || later) && k->uploadCount > 1 && !st->useBluestein && st->raderCount == 0 &&
           !st->convolutionHere && !st->r2cInKernel && !st->r2cPackingHere && !st->multiKernelReal &&
           st->componentCount <= 1 && st->registerMultiplier <= 1 && st->groupSize[2].intValue == 1 &&
           !st->sequencePerItem && !anyZeroRegion(*k->cfg) && st->inputBlockCount <= 1 && st->outputBlockCount <= 1;
}

}  // namespace

void setAffineSharedLayout(KernelContext* k, int type) {
    KernelGenState* st = k->st;
    st->affineRowWidth = 0;
    st->affineStrided = 0;
    st->sharedTwoCopies = 0;
    // A kernel whose stages run as vector lanes has its own shared arrays; one
    // whose items hold whole sequences in lanes shares nothing.
    if (st->laneVectors > 0 || st->sequenceInLanes > 0 || st->sequencesAcrossLanes > 0 || st->splitLanes > 0)
        return;
    if (k->cfg->affineSharedLayout <= 0 || !plainPrecision(st)) return;
    if (plainStridedKernel(k, type)) {
        st->affineStrided = 1;
        st->splitSharedComplex = 1;
        uint64_t bytes = 2 * (uint64_t)st->transformLength.intValue * (uint64_t)st->groupSize[0].intValue *
                         (uint64_t)st->complexSize;
        // Two copies took a fifth to a third off the first kernel; the later
        // ones, whose groups are short, ran no faster or slower.
        bool firstKernel = type == kPositionAxisZeroFirst;
        st->sharedTwoCopies = firstKernel && bytes <= k->cfg->localMemorySize ? 1 : 0;
        return;
    }
    if (!plainKernel(k, type)) return;
    st->affineRowWidth = rowWidth(st, *k->cfg);
    if (st->affineRowWidth <= 0) return;
    st->splitSharedComplex = 1;
    // Two copies of the sequence where they fit: a barrier fewer per stage.
    uint64_t bytes = 2 * (uint64_t)st->transformLength.intValue * (uint64_t)st->complexSize;
    st->sharedTwoCopies = bytes <= k->cfg->localMemorySize ? 1 : 0;
}

}  // namespace planner

}  // namespace spekt::internal
