// Axis planner: budget, size matrix, prime screening (Rader or Bluestein),
// Bluestein padded length, upload count and lengths, temporary buffer,
// reordering, then the per-upload decomposition.
#include "planner/axis_planner.h"

#include <algorithm>
#include <cstring>

#include "core/element_sizes.h"
#include "core/plan_limits.h"
#include "planner/axis_steps.h"
#include "planner/bluestein_length.h"
#include "core/planner_constants.h"
#include "core/saturating.h"
#include "planner/planner_math.h"
#include "planner/upload_decomposition.h"

namespace spekt::internal {


namespace planner {
namespace {

// Working values of one axis while it is planned.
struct AxisWork {
    TransformApp* app;
    TransformConfig* cfg;
    DirectionPlan* plan;
    uint64_t axis;
    uint64_t N;   // configured length of the axis
    uint64_t E;   // bytes of one compute complex
    uint64_t SM;  // shared-memory budget in bytes
    uint64_t C;   // SM / E
    bool contiguous;
    bool raderSplit;
};

bool isCosineOrSine(const TransformConfig& c) { return c.cosineTransformType != 0 || c.sineTransformType != 0; }

bool isDoubleDouble(const TransformConfig& c) {
    return c.precisionDoubleDouble != 0 || c.precisionDoubleDoubleCompute != 0;
}

uint64_t& transformed(AxisWork* w) { return w->plan->axisSizes[w->axis][w->axis]; }

KernelGenState* uploadState(AxisWork* w, uint64_t u) { return &w->plan->uploads[w->axis][u].state; }

void setBudget(AxisWork* w, uint64_t bytes) {
    w->SM = bytes;
    w->C = w->SM / w->E;
}

// Even real-to-complex lengths that do not fit one kernel become a
// half-length complex transform plus one post-processing kernel, except on
// Apple devices, which keep the in-kernel method.
void splitEvenRealLength(AxisWork* w) {
    if (w->app->configuration.vendorId == kVendorIdApple) {
        w->cfg->noEvenLengthSplit = 1;
        return;
    }
    w->plan->axisSizes[0][0] = w->N / 2;
    w->plan->inKernelReal[0] = 0;
    w->plan->extraRealKernel = 1;
}

bool evenRealSplitAllowed(const AxisWork* w) {
    return w->axis == 0 && w->plan->inKernelReal[0] != 0 && w->plan->extraRealKernel == 0 && w->N % 2 == 0 &&
           w->cfg->noEvenLengthSplit == 0;
}

void fillSizeMatrix(AxisWork* w) {
    TransformConfig& c = *w->cfg;
    uint64_t a = w->axis;
    uint64_t* row = w->plan->axisSizes[a];
    for (uint64_t k = 0; k < 4; k++) row[k] = (k < c.dimensionCount && c.axisLength[k] != 0) ? c.axisLength[k] : 1;
    w->plan->inKernelReal[a] = 0;
    if (a == 0) {
        w->plan->extraRealKernel = 0;
        w->plan->inKernelReal[0] = c.realToComplex != 0;
        if (evenRealSplitAllowed(w) && w->C < w->N) splitEvenRealLength(w);
    }
    uint64_t cosine = c.cosineTransformType, sine = c.sineTransformType;
    // A single element (an unused dimension) stays a length of 1.
    if (cosine == 1) row[a] = w->N > 1 ? 2 * w->N - 2 : 1;
    else if (sine == 1) row[a] = 2 * w->N + 2;
    else if ((cosine == 4 || sine == 4) && w->N % 2 == 0) row[a] = w->N / 2;
    if (a != 0 && c.realToComplex) row[0] = row[0] / 2 + 1;
    KernelGenState* st = uploadState(w, 0);
    st->stridedGroupDivisor = 0;
    if (!w->contiguous && c.stridedGroupDivisor > 0) st->stridedGroupDivisor = c.stridedGroupDivisor;
}

// Prime screening: primes from P0 up go to Rader via FFT, Rader by
// multiplication, or (when some prime is left) to Bluestein's algorithm.
// Returns true when the axis needs Bluestein's algorithm.
bool screenPrimes(AxisWork* w) {
    TransformConfig& c = *w->cfg;
    uint64_t L = transformed(w);
    uint64_t P0 = c.firstRaderPrime, PF = c.raderFftLowerBound, E = w->E, Kc = c.coalescingBytes;
    int64_t exps[kRadixSlots];
    uint64_t y = splitSmallPrimes(L, P0, exps, kRadixSlots);
    uint64_t K = (E < Kc) ? w->SM / Kc : w->C;
    if (w->contiguous && w->C >= L) K = w->C;
    uint64_t limit = std::min(c.raderUpperBound, K);
    uint64_t deferred = 1;
    for (uint64_t p = P0; p < limit;) {
        if (y % p != 0) {
            p++;
            continue;
        }
        y /= p;
        if (p >= PF && hasOnlyPrimesBelow(p - 1, P0)) {
            if (L / p > kRaderSplitLength || L / p > c.maxWorkGroupSize) w->raderSplit = true;
            continue;
        }
        deferred *= p;
        if (p < PF) continue;
        // A multiplication stage keeps p - 1 kernel elements in shared memory.
        int64_t left = (int64_t)w->SM - (int64_t)((p - 1) * E);
        int64_t byElement = std::max<int64_t>(left, 0) / (int64_t)E;
        bool byTransaction = E < Kc && !(w->contiguous && byElement >= (int64_t)L);
        limit = byTransaction ? (uint64_t)(std::max<int64_t>(left, 0) / (int64_t)Kc) : (uint64_t)byElement;
    }
    uint64_t perTransaction = std::max<uint64_t>(1, Kc / E);
    uint64_t groups = c.maxWorkGroupSize / perTransaction;
    uint64_t lowered = groups > (kSaturated >> 1) ? kSaturated : groups * 2 - 1;
    if (groups > 0 && lowered < c.raderMultiplyBound) c.raderMultiplyBound = lowered;
    // A multiplication stage keeps p - 1 elements in shared memory: larger
    // primes go to Bluestein's algorithm whatever the bound says.
    uint64_t multiplyBound = std::min(c.raderMultiplyBound, saturatingAdd(w->C, 2));
    y *= deferred;
    uint64_t pmax = 0;
    for (uint64_t p = P0; p < multiplyBound;) {
        // No factor below p is left, so past sqrt(y) y is 1 or one prime.
        if (p > y / p) {
            if (y > 1 && y < multiplyBound) {
                pmax = y;
                y = 1;
            }
            break;
        }
        if (y % p != 0) {
            p++;
            continue;
        }
        y /= p;
        pmax = p;
    }
    if (y != 1) {
        w->raderSplit = false;
        return true;
    }
    if (pmax != 0) setBudget(w, w->SM - (pmax - 1) * E);
    if (evenRealSplitAllowed(w) && (w->C < w->N || w->raderSplit)) splitEvenRealLength(w);
    return false;
}

BluesteinInputs bluesteinInputs(const AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    BluesteinInputs in = {};
    in.callerTable = {c.paddingThresholds, c.paddedLengths, c.callerPaddingRows};
    in.builtInTable = {c.paddingTableThresholds, c.paddingTableLengths, c.paddingTableRows};
    in.paddingMaxPrime = c.paddingMaxPrime;
    in.searchCapacity = w->contiguous ? w->C : w->SM / std::max(c.coalescingBytes, w->E);
    in.doubleDouble = isDoubleDouble(c);
    in.longestLength = largestPlannableLength(c);
    return in;
}

// Bluestein's algorithm: the axis is transformed at the padded length.
ResultCode padForBluestein(AxisWork* w) {
    TransformConfig& c = *w->cfg;
    w->app->usesBluestein[w->axis] = 1;
    if (!w->contiguous && c.stridedGroupDivisor == 0) uploadState(w, 0)->stridedGroupDivisor = 1;
    c.registerMultiplierLimit = 1;
    uint64_t L = transformed(w);
    uint64_t padded = paddedLengthFor(bluesteinInputs(w), L);
    if (w->axis == 0 && c.realToComplex && evenRealSplitAllowed(w) && w->C < padded) {
        splitEvenRealLength(w);
        if (w->plan->extraRealKernel) {
            L = transformed(w);
            padded = paddedLengthFor(bluesteinInputs(w), L);
        }
    }
    if (c.forcedPaddedLength != 0) padded = c.forcedPaddedLength;
    if (padded == 0) return kResultNoDecomposition;  // the search found no length a plan holds
    // A caller's padded length (forced or from its table) is not searched.
    if (padded > largestPlannableLength(c)) return kResultShapeTooLarge;
    // A shorter cyclic convolution wraps onto the result.
    if (padded < 2 * L - 1) return kResultPaddedLengthTooShort;
    if (isPowerOfTwo(padded)) setBudget(w, c.localMemoryPow2);
    transformed(w) = padded;
    return kResultSuccess;
}

bool reorderApplies(const AxisWork* w) {
    return w->cfg->reorderUploads != 0 && w->app->usesBluestein[w->axis] == 0;
}

AxisGeometry geometryOf(const AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    AxisGeometry g = {};
    g.length = w->plan->axisSizes[w->axis][w->axis];
    g.elementBytes = w->E;
    g.sharedBytes = w->SM;
    g.capacity = w->C;
    g.coalescingBytes = c.coalescingBytes;
    g.vendorId = c.vendorId;
    g.contiguous = w->contiguous;
    g.reorderApplies = reorderApplies(w);
    g.convolution = c.convolution != 0;
    g.raderSplit = w->raderSplit;
    g.multiplierLimit = std::max<uint64_t>(1, c.registerMultiplierLimit);
    g.multiplierLimitMultiUpload = std::max<uint64_t>(1, c.multiplierLimitMultiUpload);
    g.multiplierForNonPow2 = c.multiplierForNonPow2 != 0;
    g.stridedGroupDivisor = (uint64_t)std::max<int64_t>(0, w->plan->uploads[w->axis][0].state.stridedGroupDivisor);
    g.twoKernelThreshold = c.twoKernelThreshold;
    g.threeKernelThreshold = c.threeKernelThreshold;
    return g;
}

// The temporary buffer holds the whole data between the kernels of an axis.
ResultCode sizeTempBuffer(AxisWork* w) {
    TransformConfig& c = *w->cfg;
    const uint64_t* row = w->plan->axisSizes[w->axis];
    uint64_t batch = std::max<uint64_t>(c.batchCount, w->app->foldedBatch);
    uint64_t bytes = saturatingMul(saturatingMul(saturatingMul(w->E, batch), c.componentCount), c.kernelCount);
    for (uint64_t k = 0; k < 4; k++) {
        bool extraEntry = k == 0 && w->axis == 0 && c.realToComplex && w->plan->extraRealKernel;
        bytes = saturatingMul(bytes, row[k] + (extraEntry ? 1 : 0));
    }
    w->plan->tempBufferBytes = std::max(w->plan->tempBufferBytes, bytes);
    // The kernels address the temporary buffer from its offset on.
    bytes = saturatingAdd(bytes, c.tempBufferOffset);
    if (c.tempBufferSizes == nullptr || c.tempBufferSizes[0] >= bytes) return kResultSuccess;
    if (c.callerTempBuffer) return kResultTempBufferTooSmall;
    c.tempBufferSizes[0] = bytes;
    return kResultSuccess;
}

UploadInputs uploadInputs(const AxisWork* w, const AxisGeometry& g, uint64_t u) {
    const TransformConfig& c = *w->cfg;
    UploadInputs in = {};
    in.length = w->plan->uploadLength[w->axis][u];
    in.axis = w->axis;
    in.upload = u;
    in.uploadCount = g.uploadCount;
    in.multiplier = g.multiplier;
    in.reorderApplies = g.reorderApplies;
    in.doubleDouble = isDoubleDouble(c);
    in.raderForcesTables = c.raderForcesTables != 0;
    in.firstRaderPrime = c.firstRaderPrime;
    in.raderMultiplyBound = c.raderMultiplyBound;
    in.raderFftLowerBound = c.raderFftLowerBound;
    in.raderUpperBound = c.raderUpperBound;
    in.elementBytes = w->E;
    in.coalescingBytes = c.coalescingBytes;
    in.maxWorkGroupSize = c.maxWorkGroupSize;
    return in;
}

ResultCode decomposeUploads(AxisWork* w, const AxisGeometry& g) {
    for (uint64_t u = 0; u < g.uploadCount; u++) {
        bool needsTables = false;
        ResultCode rc = decomposeUpload(uploadInputs(w, g, u), uploadState(w, u), &needsTables);
        if (needsTables) w->cfg->twiddleTableMode = 1;
        if (rc != kResultSuccess) return rc;
    }
    return kResultSuccess;
}

void forgetAxis(AxisWork* w) {
    DirectionPlan* plan = w->plan;
    for (uint64_t u = 0; u < 4; u++) releaseRaderRecords(uploadState(w, u));
    memset(plan->uploadLength[w->axis], 0, sizeof(plan->uploadLength[w->axis]));
    plan->uploadCount[w->axis] = 0;
}

}  // namespace
}  // namespace planner

using namespace planner;

ResultCode planAxis(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    if (app == nullptr || plan == nullptr || axis >= 4) return kResultNoApp;
    AxisWork w = {};
    w.app = app;
    w.cfg = &app->configuration;
    w.plan = plan;
    w.axis = axis;
    TransformConfig& c = app->configuration;
    w.N = std::max<uint64_t>(1, c.axisLength[axis]);
    w.E = computeComplexBytes(c);
    w.contiguous = axis == 0 && c.noContiguousAxis == 0;
    forgetAxis(&w);
    bool pow2Budget = isPowerOfTwo(w.N) && !isCosineOrSine(c);
    setBudget(&w, pow2Budget ? c.localMemoryPow2 : c.localMemorySize);
    fillSizeMatrix(&w);
    if (plan->axisSizes[axis][axis] == 0) return kResultNoDecomposition;  // nothing to divide
    bool bluestein = app->usesBluestein[axis] != 0 || screenPrimes(&w);
    if (bluestein) {
        ResultCode rc = padForBluestein(&w);
        if (rc != kResultSuccess) return rc;
    }
    AxisGeometry g = geometryOf(&w);
    estimateUploads(&g);
    stridedGroupEstimate(&g);
    ResultCode rc = settleUploadCount(&g);
    uint64_t lengths[4] = {0, 0, 0, 0};
    if (rc == kResultSuccess) rc = splitUploads(&g, lengths);
    if (rc == kResultSuccess) rc = sizeTempBuffer(&w);
    if (rc != kResultSuccess) return rc;
    if (g.reorderApplies) reorderUploadLengths(lengths, g.uploadCount);
    memcpy(plan->uploadLength[axis], lengths, sizeof(lengths));
    plan->uploadCount[axis] = g.uploadCount;
    return decomposeUploads(&w, g);
}

}  // namespace spekt::internal
