// Per-kernel setup, work-group size: how many threads run along one
// transform and how many transforms one work-group processes.
#include "core/convolution_layout.h"
#include "core/group_private.h"
#include "core/integer_math.h"
#include <algorithm>

#include "codegen/gen_core.h"
#include "planner/kernel_context.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"
#include "planner/upload_decomposition.h"

namespace spekt::internal {


namespace planner {
namespace {

// Values every case of the work-group choice reads.
struct GroupInputs {
    uint64_t perTransaction;      // transforms that fill one memory transaction
    uint64_t sharedElements;      // complex elements of the shared budget
    uint64_t pow2SharedElements;  // complex elements of the power-of-two shared budget
    uint64_t budgetTransactions;  // memory transactions of the budget (elements when wider)
    uint64_t transformLength;     // the kernel's transform length
    uint64_t targetThreads;       // threads a work-group aims at (targetGroupThreads)
    uint64_t threadsPerTransform;
    uint64_t maxThreads;  // the device's largest work-group
    bool nvidia;
};

GroupInputs groupInputs(const KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    const KernelGenState* st = k->st;
    uint64_t cs = (uint64_t)st->complexSize;
    // A multiplication stage of prime p keeps p - 1 kernel elements in shared memory.
    uint64_t largestPrime = (uint64_t)st->raderMultiplicationMax;
    GroupInputs in = {};
    in.perTransaction = std::max<uint64_t>(1, c.coalescingBytes / cs);
    in.sharedElements = k->budget / cs;
    uint64_t pow2Budget = largestPrime != 0 ? c.localMemoryPow2 - cs * (largestPrime - 1) : c.localMemoryPow2;
    in.pow2SharedElements = pow2Budget / cs;
    in.budgetTransactions = cs < c.coalescingBytes ? k->budget / c.coalescingBytes : k->budget / cs;
    in.transformLength = std::max<uint64_t>(1, (uint64_t)st->transformLength.intValue);
    in.targetThreads = c.targetGroupThreads != 0 ? c.targetGroupThreads : 128;
    in.threadsPerTransform = threadsAlongTransform(*st, in.transformLength);
    in.maxThreads = std::max<uint64_t>(1, c.maxWorkGroupSize);
    in.nvidia = c.vendorId == kVendorIdNvidia;
    return in;
}

uint64_t roundDown(uint64_t v, uint64_t step) { return step == 0 ? v : step * (v / step); }

// Transforms per work-group before the per-case limits: what the budget
// holds, adjusted for the vendor and the kernel's position on its axis,
// then rounded to whole memory transactions and waves.
uint64_t transformsPerGroup(const KernelContext* k, GroupInputs* in) {
    const TransformConfig& c = *k->cfg;
    uint64_t cs = (uint64_t)k->st->complexSize;
    uint64_t length = in->transformLength, uploads = k->uploadCount;
    uint64_t perLength = in->budgetTransactions / length;
    uint64_t transforms = k->strided ? (perLength >= 2 ? in->perTransaction * perLength : in->perTransaction)
                                     : std::max(in->perTransaction, in->sharedElements / length);
    if (c.transformsPerGroup[k->axis] != 0) return transforms;
    uint64_t used = transforms;
    if (in->nvidia) {
        uint64_t per64 = std::max<uint64_t>(1, 64 / cs), per128 = std::max<uint64_t>(1, 128 / cs);
        if (uploads == 2 && (k->index != 0 || length <= 512)) {
            if (in->sharedElements >= length * per64) transforms = in->perTransaction = per64;
            if (in->sharedElements >= length * per128) transforms = in->perTransaction = per128;
        }
        if (uploads == 3) {
            if (in->sharedElements >= length * per128) transforms = in->perTransaction = per128;
            else if (in->sharedElements >= length * per64) transforms = in->perTransaction = per64;
        }
        used = transforms;
    } else {
        if (uploads == 2 && k->index == 0 && in->sharedElements >= in->perTransaction * length)
            transforms = (transforms + 1) / 2;
        used = transforms;
        if (uploads == 3 && k->index == 0 && length < in->sharedElements / (2 * cs)) used = (transforms + 1) / 2;
    }
    uint64_t step = in->perTransaction;
    uint64_t result = roundDown(std::max(used, step), step);
    if (k->strided && in->budgetTransactions < length) result = std::max<uint64_t>(1, in->sharedElements / length);
    if (c.halveFullGroups && length * result * cs >= c.localMemorySize) result = (result + 1) / 2;
    if (result > c.waveSize && c.waveSize != 0) result = roundDown(result, c.waveSize);
    if (result > 2 * step) {
        result = roundDown(result, 2 * step);
        if (result > 4 * step) result = roundDown(result, 4 * step);
    }
    return result;
}

// Rader stages need their own thread counts along the transform; when the
// group would then be too large, it falls back to `factor` transforms.
void raderThreads(const KernelContext* k, const GroupInputs& in, uint64_t factor, uint64_t* threads,
                  uint64_t* transforms) {
    const KernelGenState* st = k->st;
    if (st->raderMultiplicationMax != 0) {
        uint64_t registers = 2 * ((uint64_t)st->raderMulMinRegisters / 2);
        uint64_t multiplier = (uint64_t)std::max<int64_t>(1, st->registerMultiplier);
        uint64_t along = 0;
        for (int64_t i = 0; i < st->raderCount; i++) {
            const RaderPrime& r = st->raderRecords[i];
            if (r.method != kRaderByMultiplication) continue;
            uint64_t prime = (uint64_t)r.prime;
            uint64_t half = (prime + 1) / 2;                // threads of one multiplication
            uint64_t sequences = in.transformLength / prime;  // sequences of length prime in the transform
            uint64_t split =
                multiplicationSplit(in.transformLength, prime, registers, factor, multiplier, in.maxThreads).split;
            along = std::max(along, half * std::max(ceilDiv(*threads, half), ceilDiv(sequences, split)));
        }
        if (along != 0) *threads = along;
        if (*threads * *transforms > in.maxThreads) *transforms = factor;
    }
    if (st->raderViaFFT != 0) *threads = std::max(*threads, (uint64_t)st->raderThreads);
}

// NVIDIA prefers groups of at most twice the target thread count.
uint64_t nvidiaHalving(const GroupInputs& in, uint64_t value, uint64_t other) {
    while (in.nvidia && value * other >= 2 * in.targetThreads && value > in.perTransaction)
        value = std::max(in.perTransaction, value / 2);
    return value;
}

// The smallest divisor that brings the group within the device limit.
uint64_t fitGroupLimit(uint64_t value, uint64_t other, uint64_t maxThreads) {
    if (value * other <= maxThreads) return value;
    for (uint64_t k = 2; k <= value; k++)
        if (other * (value / k) <= maxThreads) return value / k;
    return 1;
}

bool noZeroRegions(const TransformConfig& c) {
    return c.zeroPadAxis[0] == 0 && c.zeroPadAxis[1] == 0 && c.zeroPadAxis[2] == 0;
}

// The contiguous kernel runs with the strided layout when several short
// transforms fill a group better that way.
bool exchangeApplies(const KernelContext* k, const GroupInputs& in, uint64_t x, uint64_t y, uint64_t limit) {
    bool evenOrNarrow = in.transformLength % 2 == 0 || x < k->cfg->sharedBankCount / 4;
    bool ordered = (k->st->reorderActive && !k->bluestein) || k->uploadCount < 2;
    return evenOrNarrow && ordered && y > 1 && y * in.transformLength < limit && noZeroRegions(*k->cfg);
}

uint64_t halveToShared(const KernelContext* k, const GroupInputs& in, uint64_t y) {
    uint64_t mult = (uint64_t)std::max<int64_t>(1, k->st->registerMultiplier);
    while (y > 1 && in.sharedElements < (in.transformLength / mult) * y) y /= 2;
    return y;
}

uint64_t contiguousGroupFactor(const KernelContext* k, const GroupInputs& in) {
    bool single = k->cfg->reorderUploads == 0 || k->bluestein || k->uploadCount == 1;
    return single ? 1 : in.perTransaction;
}

// Transforms side by side in a contiguous first kernel whose transform
// runs on x threads: enough to reach the target thread count.
uint64_t contiguousBatch(const KernelContext* k, const GroupInputs& in, uint64_t x, uint64_t transforms) {
    const TransformConfig& c = *k->cfg;
    if (k->st->reorderActive && k->uploadCount >= 2) return transforms;
    if (x >= in.targetThreads) return 1;
    if (x >= c.waveSize && k->st->raderCount == 0) return 1;
    // Just above one wave, a transform is counted as a whole wave.
    bool nearWave = x >= c.waveSize && 2 * x < 3 * c.waveSize;
    uint64_t counted = nearWave ? c.waveSize : x;
    return std::max<uint64_t>(1, in.targetThreads / std::max<uint64_t>(1, counted));
}

// Where the device packs neighbouring sequences into vector lanes (the
// affine layout, a CPU's choice), the kernels of a split axis take a power
// of two of them: enough for a vector of eight, and otherwise no more than
// the sequences whose elements fill a core's first-level cache (measured:
// 16 sequences of 256 points in single ran 1.6 times faster than 64, 4 of
// 8 x 512 points 1.4 times faster than 64 of them). The first kernel takes
// the configured count instead where there is one (splitFirstGroupSequences:
// four on a CPU, faster still than eight).
constexpr uint64_t kLaneGroupBytes = 32768;
constexpr uint64_t kLaneGroupMinimum = 8;

uint64_t laneGroupSequences(const KernelContext* k, uint64_t length) {
    uint64_t cs = (uint64_t)std::max<int64_t>(1, k->st->complexSize);
    uint64_t fit = kLaneGroupBytes / std::max<uint64_t>(1, length * cs);
    uint64_t sequences = kLaneGroupMinimum;
    while (2 * sequences <= fit) sequences *= 2;
    return sequences;
}

// Threads in x and y, and the transforms one work-group handles.
struct Group {
    uint64_t x, y, transforms;
};

Group contiguousFirstKernel(KernelContext* k, const GroupInputs& in, uint64_t transforms) {
    const TransformConfig& c = *k->cfg;
    KernelGenState* st = k->st;
    uint64_t x = in.threadsPerTransform;
    raderThreads(k, in, contiguousGroupFactor(k, in), &x, &transforms);
    x = std::min({x, in.maxThreads, c.maxWorkItemSizes[0] != 0 ? c.maxWorkItemSizes[0] : x});
    uint64_t y = contiguousBatch(k, in, x, transforms);
    if (exchangeApplies(k, in, x, y, in.pow2SharedElements)) y = nextPowerOfTwo(y);
    if (k->uploadCount > 1) y = std::min(y, ceilDiv(k->plan->axisSizes[0][0], in.transformLength));
    if (st->r2cPackingHere && in.transformLength * y >= in.sharedElements) st->r2cPackingHere = 0;
    if (k->uploadCount == 1) y = std::min(y, ceilDiv(k->plan->axisSizes[0][1], st->r2cPackingHere ? 2 : 1));
    y = nvidiaHalving(in, y, x);
    if (c.maxWorkItemSizes[1] != 0) y = std::min(y, c.maxWorkItemSizes[1]);
    y = fitGroupLimit(y, x, in.maxThreads);
    y = halveToShared(k, in, y);
    // The first kernel of a split axis in the layout of the later ones.
    bool laneSplit = c.affineSharedLayout > 0 && k->uploadCount > 1 && st->reorderActive;
    if (laneSplit) {
        int64_t chosen = c.splitFirstGroupSequences;
        uint64_t cap = chosen > 0 ? (uint64_t)chosen : laneGroupSequences(k, in.transformLength);
        while (y > cap && y % 2 == 0) y /= 2;
    }
    return {x, std::max<uint64_t>(1, y), std::max<uint64_t>(1, y)};
}

Group stridedAxisKernel(KernelContext* k, const GroupInputs& in, uint64_t transforms) {
    const TransformConfig& c = *k->cfg;
    uint64_t y = in.threadsPerTransform;
    raderThreads(k, in, in.perTransaction, &y, &transforms);
    uint64_t x = std::min(transforms, k->plan->axisSizes[k->axis][0]);
    x = nvidiaHalving(in, x, y);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    x = fitGroupLimit(x, y, in.maxThreads);
    return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
}

// The later kernels: a power of two that divides the upload stride too, so
// that no item's position needs a division; without such a width of at
// least two the group keeps its width.
uint64_t laneFriendlyWidth(const KernelContext* k, const GroupInputs& in, uint64_t x) {
    uint64_t stride = (uint64_t)std::max<int64_t>(1, k->st->uploadStride.intValue);
    if (k->cfg->affineSharedLayout <= 0 || x < 2) return x;
    uint64_t cap = std::min(x, laneGroupSequences(k, in.transformLength));
    uint64_t width = 1;
    while (2 * width <= cap && stride % (2 * width) == 0) width *= 2;
    return width >= 2 ? width : x;
}

Group laterAxisZeroKernel(KernelContext* k, const GroupInputs& in, uint64_t transforms) {
    const TransformConfig& c = *k->cfg;
    uint64_t y = in.threadsPerTransform;
    raderThreads(k, in, in.perTransaction, &y, &transforms);
    uint64_t widen = in.targetThreads / y / std::max<uint64_t>(1, transforms);
    if (widen > 1 && in.sharedElements >= transforms * widen * in.transformLength) transforms *= widen;
    uint64_t x = std::min(transforms, (uint64_t)k->st->uploadStride.intValue);
    x = nvidiaHalving(in, x, y);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    x = fitGroupLimit(x, y, in.maxThreads);
    x = laneFriendlyWidth(k, in, x);
    return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
}

// Configured transforms per work-group: n, the transformsPerGroup of the axis.
Group configuredGroup(KernelContext* k, const GroupInputs& in, uint64_t transforms, uint64_t n) {
    const TransformConfig& c = *k->cfg;
    if (k->axis >= 1) {
        uint64_t y = in.threadsPerTransform;
        raderThreads(k, in, in.perTransaction, &y, &transforms);
        uint64_t x = std::min({transforms, k->plan->axisSizes[k->axis][0], n});
        if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
        if (x * y > in.maxThreads) x = in.maxThreads / y;
        return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
    }
    if (k->index >= 1) return laterAxisZeroKernel(k, in, transforms);
    uint64_t x = in.threadsPerTransform;
    raderThreads(k, in, contiguousGroupFactor(k, in), &x, &transforms);
    x = std::min(x, in.maxThreads);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    uint64_t y = std::min(n, transforms);
    if (x * y > in.maxThreads) y = in.maxThreads / x;
    y = halveToShared(k, in, std::max<uint64_t>(1, y));
    return {x, y, y};
}

bool runsInversePass(const KernelGenState& st) { return st.bluesteinConvolutionHere || st.convolutionHere; }

// The transforms whose private values stay within the device's bound
// (at least one: a longer transform is the axis planner's to split).
uint64_t privateBoundTransforms(const KernelContext* k, uint64_t transforms, uint64_t length) {
    uint64_t bound = k->cfg->groupPrivateBytes;
    if (bound == 0) return transforms;
    const KernelGenState& st = *k->st;
    uint64_t perTransform = transformPrivateBytes(st, length, (uint64_t)st.complexSize, runsInversePass(st));
    return std::max<uint64_t>(1, std::min(transforms, bound / std::max<uint64_t>(1, perTransform)));
}

// The bound once more on the group as shaped: Rader stages widen the threads
// along a transform, and a contiguous first kernel rounds its transforms up
// to a power of two (then to the axis's sequences), both after the count
// above. The transforms give way; a power of two stays one, so that a
// lane-friendly width still divides its stride.
Group withinPrivateBound(const KernelContext* k, Group grp) {
    uint64_t bound = k->cfg->groupPrivateBytes;
    if (bound == 0) return grp;
    const KernelGenState& st = *k->st;
    bool transformsInY = k->axis == 0 && k->index == 0;
    uint64_t threads = transformsInY ? grp.x : grp.y;
    uint64_t item = itemPrivateBytes(st, (uint64_t)st.complexSize, runsInversePass(st));
    uint64_t fit = std::max<uint64_t>(1, bound / std::max<uint64_t>(1, saturatingMul(threads, item)));
    if (grp.transforms <= fit) return grp;
    grp.transforms = isPowerOfTwo(grp.transforms) ? uint64_t(1) << floorLog2(fit) : fit;
    (transformsInY ? grp.y : grp.x) = grp.transforms;
    return grp;
}

}  // namespace

void setWorkGroupSize(KernelContext* k) {
    KernelGenState* st = k->st;
    GroupInputs in = groupInputs(k);
    uint64_t transforms = transformsPerGroup(k, &in);
    uint64_t held = convolutionRegisterFactor(*k->cfg) * in.transformLength;
    if (k->axis + 1 == k->cfg->dimensionCount && k->index == 0 && k->cfg->convolution)
        transforms = std::max<uint64_t>(1, std::min(transforms, kConvolutionGroupElements / held));
    transforms = privateBoundTransforms(k, transforms, in.transformLength);
    uint64_t configured = k->cfg->transformsPerGroup[k->axis];
    Group grp;
    if (configured != 0) grp = configuredGroup(k, in, transforms, configured);
    else if (k->axis >= 1) grp = stridedAxisKernel(k, in, transforms);
    else if (k->index == 0) grp = contiguousFirstKernel(k, in, transforms);
    else grp = laterAxisZeroKernel(k, in, transforms);
    grp = withinPrivateBound(k, grp);
    st->forceStridedAccess = 0;
    if (k->axis == 0 && k->index == 0 && exchangeApplies(k, in, grp.x, grp.y, in.sharedElements)) {
        std::swap(grp.x, grp.y);
        st->forceStridedAccess = 1;
    }
    k->upload->groupSpan = grp.x;
    k->upload->groupBatch = grp.y;
    k->upload->groupTransforms = grp.transforms;
    k->upload->launchSpan = in.transformLength;
    setIntConstant(&st->groupSize[0], (int64_t)grp.x);
    setIntConstant(&st->groupSize[1], (int64_t)grp.y);
    setIntConstant(&st->groupSize[2], 1);
}

}  // namespace planner

}  // namespace spekt::internal
