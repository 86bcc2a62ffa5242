// Per-kernel setup, work-group size: how many threads run along one
// transform and how many transforms one work-group processes.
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
    uint64_t g;       // transforms that fill one memory transaction
    uint64_t Cs;      // shared elements of the budget
    uint64_t Cp;      // shared elements of the power-of-two budget
    uint64_t V;       // transactions (or elements) of the budget
    uint64_t d;       // transformLength
    uint64_t t0;      // targetGroupThreads
    uint64_t G;       // threads one transform needs
    uint64_t maxWG;
    bool nvidia;
};

GroupInputs groupInputs(const KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    const KernelGenState* st = k->st;
    uint64_t cs = (uint64_t)st->complexSize;
    uint64_t R = (uint64_t)st->raderMultiplicationMax;
    GroupInputs in = {};
    in.g = std::max<uint64_t>(1, c.coalescingBytes / cs);
    in.Cs = k->budget / cs;
    in.Cp = (R != 0 ? c.localMemoryPow2 - cs * (R - 1) : c.localMemoryPow2) / cs;
    in.V = cs < c.coalescingBytes ? k->budget / c.coalescingBytes : k->budget / cs;
    in.d = std::max<uint64_t>(1, (uint64_t)st->transformLength.intValue);
    in.t0 = c.targetGroupThreads != 0 ? c.targetGroupThreads : 128;
    uint64_t minRegs = (uint64_t)std::max<int64_t>(1, st->minRegisters);
    uint64_t mult = (uint64_t)std::max<int64_t>(1, st->registerMultiplier);
    in.G = std::max<uint64_t>(1, ceilDiv(in.d, minRegs) / mult);
    in.maxWG = std::max<uint64_t>(1, c.maxWorkGroupSize);
    in.nvidia = c.vendorId == kVendorIdNvidia;
    return in;
}

uint64_t roundDown(uint64_t v, uint64_t step) { return step == 0 ? v : step * (v / step); }

// Transforms per work-group before the per-case limits (steps 1, 3, 4).
uint64_t transformsPerGroup(const KernelContext* k, GroupInputs* in) {
    const TransformConfig& c = *k->cfg;
    uint64_t cs = (uint64_t)k->st->complexSize;
    uint64_t d = in->d, U = k->uploadCount;
    uint64_t T = k->strided ? (in->V / d >= 2 ? in->g * (in->V / d) : in->g) : std::max(in->g, in->Cs / d);
    if (c.transformsPerGroup[k->axis] != 0) return T;
    uint64_t used = T;
    if (in->nvidia) {
        uint64_t g64 = std::max<uint64_t>(1, 64 / cs), g128 = std::max<uint64_t>(1, 128 / cs);
        if (U == 2 && (k->index != 0 || d <= 512)) {
            if (in->Cs >= d * g64) T = in->g = g64;
            if (in->Cs >= d * g128) T = in->g = g128;
        }
        if (U == 3) {
            if (in->Cs >= d * g128) T = in->g = g128;
            else if (in->Cs >= d * g64) T = in->g = g64;
        }
        used = T;
    } else {
        if (U == 2 && k->index == 0 && in->Cs >= in->g * d) T = (T + 1) / 2;
        used = T;
        if (U == 3 && k->index == 0 && d < in->Cs / (2 * cs)) used = (T + 1) / 2;
    }
    uint64_t E = roundDown(std::max(used, in->g), in->g);
    if (k->strided && in->V < d) E = std::max<uint64_t>(1, in->Cs / d);
    if (c.halveFullGroups && d * E * cs >= c.localMemorySize) E = (E + 1) / 2;
    if (E > c.waveSize && c.waveSize != 0) E = roundDown(E, c.waveSize);
    if (E > 2 * in->g) {
        E = roundDown(E, 2 * in->g);
        if (E > 4 * in->g) E = roundDown(E, 4 * in->g);
    }
    return E;
}

// Rader stages need their own thread counts along the transform; when the
// group would then be too large, it falls back to `factor` transforms.
void raderThreads(const KernelContext* k, const GroupInputs& in, uint64_t factor, uint64_t* threads, uint64_t* T) {
    const KernelGenState* st = k->st;
    if (st->raderMultiplicationMax != 0) {
        uint64_t v = 2 * ((uint64_t)st->raderMulMinRegisters / 2);
        uint64_t along = 0;
        for (int64_t i = 0; i < st->raderCount; i++) {
            const RaderPrime& r = st->raderRecords[i];
            if (r.method != kRaderByMultiplication) continue;
            uint64_t h = ((uint64_t)r.prime + 1) / 2;
            uint64_t q = in.d / (uint64_t)r.prime;
            uint64_t split = multiplicationSplit(in.d, (uint64_t)r.prime, v, factor,
                                                 (uint64_t)std::max<int64_t>(1, st->registerMultiplier), in.maxWG)
                                 .split;
            along = std::max(along, h * std::max(ceilDiv(*threads, h), ceilDiv(q, split)));
        }
        if (along != 0) *threads = along;
        if (*threads * *T > in.maxWG) *T = factor;
    }
    if (st->raderViaFFT != 0) *threads = std::max(*threads, (uint64_t)st->raderThreads);
}

// NVIDIA prefers groups of at most twice the target thread count.
uint64_t nvidiaHalving(const GroupInputs& in, uint64_t value, uint64_t other) {
    while (in.nvidia && value * other >= 2 * in.t0 && value > in.g) value = std::max(in.g, value / 2);
    return value;
}

// The smallest divisor that brings the group within the device limit.
uint64_t fitGroupLimit(uint64_t value, uint64_t other, uint64_t maxWG) {
    if (value * other <= maxWG) return value;
    for (uint64_t k = 2; k <= value; k++)
        if (other * (value / k) <= maxWG) return value / k;
    return 1;
}

bool noZeroRegions(const TransformConfig& c) {
    return c.zeroPadAxis[0] == 0 && c.zeroPadAxis[1] == 0 && c.zeroPadAxis[2] == 0;
}

// The contiguous kernel runs with the strided layout when several short
// transforms fill a group better that way.
bool exchangeApplies(const KernelContext* k, const GroupInputs& in, uint64_t x, uint64_t y, uint64_t limit) {
    bool evenOrNarrow = in.d % 2 == 0 || x < k->cfg->sharedBankCount / 4;
    bool ordered = (k->st->reorderActive && !k->bluestein) || k->uploadCount < 2;
    return evenOrNarrow && ordered && y > 1 && y * in.d < limit && noZeroRegions(*k->cfg);
}

uint64_t halveToShared(const KernelContext* k, const GroupInputs& in, uint64_t y) {
    uint64_t mult = (uint64_t)std::max<int64_t>(1, k->st->registerMultiplier);
    while (y > 1 && in.Cs < (in.d / mult) * y) y /= 2;
    return y;
}

uint64_t contiguousGroupFactor(const KernelContext* k, const GroupInputs& in) {
    bool single = k->cfg->reorderUploads == 0 || k->bluestein || k->uploadCount == 1;
    return single ? 1 : in.g;
}

uint64_t contiguousBatch(const KernelContext* k, const GroupInputs& in, uint64_t x, uint64_t E) {
    const TransformConfig& c = *k->cfg;
    if (k->st->reorderActive && k->uploadCount >= 2) return E;
    if (x >= in.t0) return 1;
    if (x >= c.waveSize && k->st->raderCount == 0) return 1;
    bool nearWave = x >= c.waveSize && 2 * x < 3 * c.waveSize;
    uint64_t K = nearWave ? c.waveSize : x;
    return std::max<uint64_t>(1, in.t0 / std::max<uint64_t>(1, K));
}

struct Group {
    uint64_t x, y, T;
};

Group contiguousFirstKernel(KernelContext* k, const GroupInputs& in, uint64_t T) {
    const TransformConfig& c = *k->cfg;
    KernelGenState* st = k->st;
    uint64_t x = in.G;
    raderThreads(k, in, contiguousGroupFactor(k, in), &x, &T);
    x = std::min({x, in.maxWG, c.maxWorkItemSizes[0] != 0 ? c.maxWorkItemSizes[0] : x});
    uint64_t y = contiguousBatch(k, in, x, T);
    if (exchangeApplies(k, in, x, y, in.Cp)) y = nextPowerOfTwo(y);
    if (k->uploadCount > 1) y = std::min(y, ceilDiv(k->plan->axisSizes[0][0], in.d));
    if (st->r2cPackingHere && in.d * y >= in.Cs) st->r2cPackingHere = 0;
    if (k->uploadCount == 1) y = std::min(y, ceilDiv(k->plan->axisSizes[0][1], st->r2cPackingHere ? 2 : 1));
    y = nvidiaHalving(in, y, x);
    if (c.maxWorkItemSizes[1] != 0) y = std::min(y, c.maxWorkItemSizes[1]);
    y = fitGroupLimit(y, x, in.maxWG);
    y = halveToShared(k, in, y);
    return {x, std::max<uint64_t>(1, y), std::max<uint64_t>(1, y)};
}

Group stridedAxisKernel(KernelContext* k, const GroupInputs& in, uint64_t T) {
    const TransformConfig& c = *k->cfg;
    uint64_t y = in.G;
    raderThreads(k, in, in.g, &y, &T);
    uint64_t x = std::min(T, k->plan->axisSizes[k->axis][0]);
    x = nvidiaHalving(in, x, y);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    x = fitGroupLimit(x, y, in.maxWG);
    return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
}

Group laterAxisZeroKernel(KernelContext* k, const GroupInputs& in, uint64_t T) {
    const TransformConfig& c = *k->cfg;
    uint64_t y = in.G;
    raderThreads(k, in, in.g, &y, &T);
    uint64_t widen = in.t0 / y / std::max<uint64_t>(1, T);
    if (widen > 1 && in.Cs >= T * widen * in.d) T *= widen;
    uint64_t x = std::min(T, (uint64_t)k->st->uploadStride.intValue);
    x = nvidiaHalving(in, x, y);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    x = fitGroupLimit(x, y, in.maxWG);
    return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
}

// Configured transforms per work-group (transformsPerGroup of the axis).
Group configuredGroup(KernelContext* k, const GroupInputs& in, uint64_t T, uint64_t n) {
    const TransformConfig& c = *k->cfg;
    if (k->axis >= 1) {
        uint64_t y = in.G;
        raderThreads(k, in, in.g, &y, &T);
        uint64_t x = std::min({T, k->plan->axisSizes[k->axis][0], n});
        if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
        if (x * y > in.maxWG) x = in.maxWG / y;
        return {std::max<uint64_t>(1, x), y, std::max<uint64_t>(1, x)};
    }
    if (k->index >= 1) return laterAxisZeroKernel(k, in, T);
    uint64_t x = in.G;
    raderThreads(k, in, contiguousGroupFactor(k, in), &x, &T);
    x = std::min(x, in.maxWG);
    if (c.maxWorkItemSizes[0] != 0) x = std::min(x, c.maxWorkItemSizes[0]);
    uint64_t y = std::min(n, T);
    if (x * y > in.maxWG) y = in.maxWG / x;
    y = halveToShared(k, in, std::max<uint64_t>(1, y));
    return {x, y, y};
}

}  // namespace

void setWorkGroupSize(KernelContext* k) {
    KernelGenState* st = k->st;
    GroupInputs in = groupInputs(k);
    uint64_t T = transformsPerGroup(k, &in);
    uint64_t configured = k->cfg->transformsPerGroup[k->axis];
    Group grp;
    if (configured != 0) grp = configuredGroup(k, in, T, configured);
    else if (k->axis >= 1) grp = stridedAxisKernel(k, in, T);
    else if (k->index == 0) grp = contiguousFirstKernel(k, in, T);
    else grp = laterAxisZeroKernel(k, in, T);
    st->forceStridedAccess = 0;
    if (k->axis == 0 && k->index == 0 && exchangeApplies(k, in, grp.x, grp.y, in.Cs)) {
        std::swap(grp.x, grp.y);
        st->forceStridedAccess = 1;
    }
    k->upload->groupSpan = grp.x;
    k->upload->groupBatch = grp.y;
    k->upload->groupTransforms = grp.T;
    k->upload->launchSpan = in.d;
    setIntConstant(&st->groupSize[0], (int64_t)grp.x);
    setIntConstant(&st->groupSize[1], (int64_t)grp.y);
    setIntConstant(&st->groupSize[2], 1);
}

}  // namespace planner

}  // namespace spekt::internal
