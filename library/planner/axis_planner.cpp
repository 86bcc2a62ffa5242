// Axis planner: budget, size matrix, prime screening (Rader or Bluestein),
// Bluestein padded length, upload count and lengths, temporary buffer,
// reordering, then the per-upload decomposition.
#include "planner/axis_planner.h"

#include <algorithm>
#include <cstring>

#include "core/element_sizes.h"
#include "core/group_private.h"
#include "core/plan_limits.h"
#include "planner/axis_steps.h"
#include "planner/bluestein_length.h"
#include "planner/one_kernel_bound.h"
#include "core/planner_constants.h"
#include "core/integer_math.h"
#include "planner/planner_math.h"
#include "planner/upload_decomposition.h"

namespace spekt::internal {


namespace planner {
namespace {

// Working values of one axis while it is planned.
struct AxisWork {
    const TransformApp* app;
    const TransformConfig* cfg;
    DirectionPlan* plan;
    uint64_t axis;
    uint64_t axisLength;    // configured length of the axis, at least 1
    uint64_t elementBytes;  // bytes of one complex element in the compute precision
    uint64_t sharedBytes;   // shared-memory budget of one kernel
    uint64_t capacity;      // complex elements the budget holds
    uint64_t budgetCap;     // bytes the budget may not exceed (0 = none), for the private bound
    bool contiguous;
    bool raderSplit;
    RaderBounds rader;       // the bounds the axis is planned with
    PlanAdjustments adjust;  // what the application should change, so far
};

bool isCosineOrSine(const TransformConfig& c) { return c.cosineTransformType != 0 || c.sineTransformType != 0; }

bool isDoubleDouble(const TransformConfig& c) {
    return c.precisionDoubleDouble != 0 || c.precisionDoubleDoubleCompute != 0;
}

// An adjustment decided earlier on this axis holds from then on, as if the
// application already had it.
uint64_t inForce(uint64_t adjusted, uint64_t current) { return adjusted != 0 ? adjusted : current; }

bool usesBluestein(const AxisWork* w) {
    return inForce(w->adjust.usesBluestein, w->app->usesBluestein[w->axis]) != 0;
}

uint64_t raderMultiplyBound(const AxisWork* w) { return inForce(w->adjust.raderMultiplyBound, w->rader.multiply); }

uint64_t& transformed(AxisWork* w) { return w->plan->axisSizes[w->axis][w->axis]; }

KernelGenState* uploadState(AxisWork* w, uint64_t u) { return &w->plan->uploads[w->axis][u].state; }

void setBudget(AxisWork* w, uint64_t bytes) {
    w->sharedBytes = bytes;
    w->capacity = w->sharedBytes / w->elementBytes;
}

// The private bound's cap holds whatever budget the axis starts from.
uint64_t cappedBudget(const AxisWork* w, uint64_t bytes) {
    return w->budgetCap != 0 ? std::min(bytes, w->budgetCap) : bytes;
}

// Even real-to-complex lengths that do not fit one kernel become a
// half-length complex transform plus one post-processing kernel, except on
// Apple devices, which keep the in-kernel method.
void splitEvenRealLength(AxisWork* w) {
    if (w->cfg->vendorId == kVendorIdApple) {
        w->adjust.noEvenLengthSplit = 1;
        return;
    }
    w->plan->axisSizes[0][0] = w->axisLength / 2;
    w->plan->inKernelReal[0] = 0;
    w->plan->extraRealKernel = 1;
}

bool evenRealSplitAllowed(const AxisWork* w) {
    return w->axis == 0 && w->plan->inKernelReal[0] != 0 && w->plan->extraRealKernel == 0 &&
           w->axisLength % 2 == 0 && inForce(w->adjust.noEvenLengthSplit, w->cfg->noEvenLengthSplit) == 0;
}

void fillSizeMatrix(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    uint64_t a = w->axis;
    uint64_t n = w->axisLength;
    uint64_t* row = w->plan->axisSizes[a];
    for (uint64_t k = 0; k < 4; k++) row[k] = (k < c.dimensionCount && c.axisLength[k] != 0) ? c.axisLength[k] : 1;
    w->plan->inKernelReal[a] = 0;
    if (a == 0) {
        w->plan->extraRealKernel = 0;
        w->plan->inKernelReal[0] = c.realToComplex != 0;
        if (evenRealSplitAllowed(w) && w->capacity < n) splitEvenRealLength(w);
    }
    uint64_t cosine = c.cosineTransformType, sine = c.sineTransformType;
    // A single element (an unused dimension) stays a length of 1.
    if (cosine == 1) row[a] = n > 1 ? 2 * n - 2 : 1;
    else if (sine == 1) row[a] = 2 * n + 2;
    else if ((cosine == 4 || sine == 4) && n % 2 == 0) row[a] = n / 2;
    if (a != 0 && c.realToComplex) row[0] = row[0] / 2 + 1;
    KernelGenState* st = uploadState(w, 0);
    st->stridedGroupDivisor = 0;
    if (!w->contiguous && c.stridedGroupDivisor > 0) st->stridedGroupDivisor = c.stridedGroupDivisor;
}

// A multiplication stage of prime p runs (p + 1) / 2 threads for each of
// the transforms that fill one memory transaction; with small work-groups
// the bound drops to the primes for which that fits one work-group.
void lowerMultiplyBound(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    uint64_t perTransaction = std::max<uint64_t>(1, c.coalescingBytes / w->elementBytes);
    uint64_t groups = c.maxWorkGroupSize / perTransaction;
    uint64_t lowered = groups > (kSaturated >> 1) ? kSaturated : groups * 2 - 1;
    if (groups > 0 && lowered < raderMultiplyBound(w)) w->adjust.raderMultiplyBound = lowered;
}

// Prime screening: primes from the first Rader prime up go to Rader via
// FFT, Rader by multiplication, or (when some prime is left) to
// Bluestein's algorithm. Returns true when the axis needs Bluestein's
// algorithm.
bool screenPrimes(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    uint64_t length = transformed(w);
    uint64_t firstPrime = c.firstRaderPrime, fftPrimeFloor = c.raderFftLowerBound;
    uint64_t elementBytes = w->elementBytes, coalescingBytes = c.coalescingBytes;
    int64_t exponents[kRadixSlots];
    uint64_t rest = splitSmallPrimes(length, firstPrime, exponents, kRadixSlots);
    // Elements one kernel holds, counted in memory transactions when one
    // element is narrower than a transaction.
    uint64_t held = (elementBytes < coalescingBytes) ? w->sharedBytes / coalescingBytes : w->capacity;
    if (w->contiguous && w->capacity >= length) held = w->capacity;
    uint64_t limit = std::min(w->rader.upper, held);
    uint64_t deferred = 1;
    for (uint64_t p = firstPrime; p < limit;) {
        if (rest % p != 0) {
            p++;
            continue;
        }
        rest /= p;
        if (p >= fftPrimeFloor && hasOnlyPrimesBelow(p - 1, firstPrime)) {
            if (length / p > kRaderSplitLength || length / p > c.maxWorkGroupSize) w->raderSplit = true;
            continue;
        }
        deferred *= p;
        if (p < fftPrimeFloor) continue;
        // A multiplication stage keeps p - 1 kernel elements in shared memory.
        int64_t left = (int64_t)w->sharedBytes - (int64_t)((p - 1) * elementBytes);
        int64_t byElement = std::max<int64_t>(left, 0) / (int64_t)elementBytes;
        bool byTransaction = elementBytes < coalescingBytes && !(w->contiguous && byElement >= (int64_t)length);
        limit = byTransaction ? (uint64_t)(std::max<int64_t>(left, 0) / (int64_t)coalescingBytes)
                              : (uint64_t)byElement;
    }
    lowerMultiplyBound(w);
    // A multiplication stage keeps p - 1 elements in shared memory: larger
    // primes go to Bluestein's algorithm whatever the bound says.
    uint64_t multiplyBound = std::min(raderMultiplyBound(w), saturatingAdd(w->capacity, 2));
    rest *= deferred;
    uint64_t largestByMultiplication = 0;
    for (uint64_t p = firstPrime; p < multiplyBound;) {
        // No factor below p is left, so past sqrt(rest) rest is 1 or one prime.
        if (p > rest / p) {
            if (rest > 1 && rest < multiplyBound) {
                largestByMultiplication = rest;
                rest = 1;
            }
            break;
        }
        if (rest % p != 0) {
            p++;
            continue;
        }
        rest /= p;
        largestByMultiplication = p;
    }
    if (rest != 1) {
        w->raderSplit = false;
        return true;
    }
    if (largestByMultiplication != 0) setBudget(w, w->sharedBytes - (largestByMultiplication - 1) * elementBytes);
    if (evenRealSplitAllowed(w) && (w->capacity < w->axisLength || w->raderSplit)) splitEvenRealLength(w);
    return false;
}

BluesteinInputs bluesteinInputs(const AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    BluesteinInputs in = {};
    in.callerTable = {c.paddingThresholds, c.paddedLengths, c.callerPaddingRows};
    in.builtInTable = {c.paddingTableThresholds, c.paddingTableLengths, c.paddingTableRows};
    in.paddingMaxPrime = c.paddingMaxPrime;
    in.searchCapacity = w->contiguous ? w->capacity : w->sharedBytes / std::max(c.coalescingBytes, w->elementBytes);
    in.doubleDouble = isDoubleDouble(c);
    in.longestLength = largestPlannableLength(c);
    return in;
}

// Bluestein's algorithm: the axis is transformed at the padded length.
ResultCode padForBluestein(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    w->adjust.usesBluestein = 1;
    if (!w->contiguous && c.stridedGroupDivisor == 0) uploadState(w, 0)->stridedGroupDivisor = 1;
    w->adjust.registerMultiplierLimit = 1;
    uint64_t length = transformed(w);
    uint64_t padded = paddedLengthFor(bluesteinInputs(w), length);
    if (w->axis == 0 && c.realToComplex && evenRealSplitAllowed(w) && w->capacity < padded) {
        splitEvenRealLength(w);
        if (w->plan->extraRealKernel) {
            length = transformed(w);
            padded = paddedLengthFor(bluesteinInputs(w), length);
        }
    }
    if (c.forcedPaddedLength != 0) padded = c.forcedPaddedLength;
    if (padded == 0) return kResultNoDecomposition;  // the search found no length a plan holds
    // A caller's padded length (forced or from its table) is not searched.
    if (padded > largestPlannableLength(c)) return kResultShapeTooLarge;
    // A shorter cyclic convolution wraps onto the result.
    if (padded < 2 * length - 1) return kResultPaddedLengthTooShort;
    if (isPowerOfTwo(padded)) setBudget(w, cappedBudget(w, c.localMemoryPow2));
    transformed(w) = padded;
    return kResultSuccess;
}

bool reorderApplies(const AxisWork* w) { return w->cfg->reorderUploads != 0 && !usesBluestein(w); }

const AxisSplit& requiredSplit(const AxisWork* w) { return w->plan->requiredSplit[w->axis]; }

// A split the creator requires replaces the planner's, as it is: it must
// cover the transformed length in at most three kernels.
ResultCode takeRequiredSplit(const AxisWork* w, AxisGeometry* g, uint64_t* lengths) {
    const AxisSplit& split = requiredSplit(w);
    if (split.uploadCount > kMaxUploads) return kResultNoDecomposition;
    uint64_t product = 1;
    for (uint64_t u = 0; u < split.uploadCount; u++) product = saturatingMul(product, split.uploadLength[u]);
    if (product != g->length) return kResultNoDecomposition;
    g->uploadCount = split.uploadCount;
    memcpy(lengths, split.uploadLength, sizeof(split.uploadLength));
    return kResultSuccess;
}

AxisGeometry geometryOf(const AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    AxisGeometry g = {};
    g.length = w->plan->axisSizes[w->axis][w->axis];
    g.elementBytes = w->elementBytes;
    g.sharedBytes = w->sharedBytes;
    g.capacity = w->capacity;
    g.coalescingBytes = c.coalescingBytes;
    g.vendorId = c.vendorId;
    g.contiguous = w->contiguous;
    g.reorderApplies = reorderApplies(w);
    g.convolution = c.convolution != 0;
    g.raderSplit = w->raderSplit;
    g.multiplierLimit = std::max<uint64_t>(1, inForce(w->adjust.registerMultiplierLimit, c.registerMultiplierLimit));
    g.multiplierLimitMultiUpload = std::max<uint64_t>(1, c.multiplierLimitMultiUpload);
    g.multiplierForNonPow2 = c.multiplierForNonPow2 != 0;
    g.stridedGroupDivisor = (uint64_t)std::max<int64_t>(0, w->plan->uploads[w->axis][0].state.stridedGroupDivisor);
    g.twoKernelThreshold = c.twoKernelThreshold;
    g.threeKernelThreshold = c.threeKernelThreshold;
    return g;
}

// The temporary buffer holds the whole data between the kernels of an axis.
ResultCode sizeTempBuffer(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    const uint64_t* row = w->plan->axisSizes[w->axis];
    uint64_t batch = std::max<uint64_t>(c.batchCount, w->app->foldedBatch);
    uint64_t bytes =
        saturatingMul(saturatingMul(saturatingMul(w->elementBytes, batch), c.componentCount), c.kernelCount);
    for (uint64_t k = 0; k < 4; k++) {
        bool extraEntry = k == 0 && w->axis == 0 && c.realToComplex && w->plan->extraRealKernel;
        bytes = saturatingMul(bytes, row[k] + (extraEntry ? 1 : 0));
    }
    w->plan->tempBufferBytes = std::max(w->plan->tempBufferBytes, bytes);
    // The kernels address the temporary buffer from its offset on.
    bytes = saturatingAdd(bytes, c.tempBufferOffset);
    if (c.tempBufferSizes == nullptr || c.tempBufferSizes[0] >= bytes) return kResultSuccess;
    if (c.callerTempBuffer) return kResultTempBufferTooSmall;
    w->adjust.tempBufferBytes = bytes;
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
    in.raderMultiplyBound = raderMultiplyBound(w);
    in.raderFftLowerBound = c.raderFftLowerBound;
    in.raderUpperBound = w->rader.upper;
    in.elementBytes = w->elementBytes;
    in.coalescingBytes = c.coalescingBytes;
    in.maxWorkGroupSize = c.maxWorkGroupSize;
    return in;
}

ResultCode decomposeUploads(AxisWork* w, const AxisGeometry& g) {
    for (uint64_t u = 0; u < g.uploadCount; u++) {
        bool needsTables = false;
        ResultCode rc = decomposeUpload(uploadInputs(w, g, u), uploadState(w, u), &needsTables);
        if (needsTables) w->adjust.twiddleTableMode = 1;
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

ResultCode planWork(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    DirectionPlan* plan = w->plan;
    uint64_t axis = w->axis;
    forgetAxis(w);
    bool pow2Budget = isPowerOfTwo(w->axisLength) && !isCosineOrSine(c);
    uint64_t budget = pow2Budget ? c.localMemoryPow2 : c.localMemorySize;
    if (c.convolution || c.kernelAppFlag) {
        // In elements: a strided kernel counts each element as a whole memory transaction.
        uint64_t room = w->contiguous ? w->elementBytes : std::max(w->elementBytes, c.coalescingBytes);
        budget = std::min(budget, kConvolutionGroupElements / kConvolutionPlannedComponents * room);
    }
    setBudget(w, cappedBudget(w, budget));
    fillSizeMatrix(w);
    if (plan->axisSizes[axis][axis] == 0) return kResultNoDecomposition;  // nothing to divide
    bool bluestein = usesBluestein(w) || screenPrimes(w);
    if (bluestein) {
        ResultCode rc = padForBluestein(w);
        if (rc != kResultSuccess) return rc;
    }
    AxisGeometry g = geometryOf(w);
    estimateUploads(&g);
    stridedGroupEstimate(&g);
    uint64_t lengths[4] = {0, 0, 0, 0};
    const bool required = requiredSplit(w).uploadCount != 0;
    ResultCode rc = required ? takeRequiredSplit(w, &g, lengths) : settleUploadCount(&g);
    if (rc == kResultSuccess && !required) rc = splitUploads(&g, lengths);
    if (rc == kResultSuccess) rc = sizeTempBuffer(w);
    if (rc != kResultSuccess) return rc;
    if (g.reorderApplies && !required) reorderUploadLengths(lengths, g.uploadCount);
    memcpy(plan->uploadLength[axis], lengths, sizeof(lengths));
    plan->uploadCount[axis] = g.uploadCount;
    return decomposeUploads(w, g);
}

// The largest estimated private bytes of one transform's work-items among
// the kernels of the axis; upload 0 of a Bluestein or convolution axis also
// runs the inverse stages. A kernel application counts like the convolution
// it serves, so that both split their axes alike.
uint64_t largestTransformPrivateBytes(AxisWork* w) {
    const TransformConfig& c = *w->cfg;
    bool convolutionAxis = (c.convolution != 0 || c.kernelAppFlag != 0) && w->axis + 1 == c.dimensionCount;
    uint64_t largest = 0;
    for (uint64_t u = 0; u < w->plan->uploadCount[w->axis]; u++) {
        bool inversePass = u == 0 && (usesBluestein(w) || convolutionAxis);
        uint64_t bytes = transformPrivateBytes(*uploadState(w, u), w->plan->uploadLength[w->axis][u],
                                               w->elementBytes, inversePass);
        largest = std::max(largest, bytes);
    }
    return largest;
}

void startWork(AxisWork* w, const TransformApp* app, DirectionPlan* plan, uint64_t axis, RaderBounds rader) {
    const TransformConfig& c = app->configuration;
    *w = AxisWork{};
    w->app = app;
    w->cfg = &c;
    w->plan = plan;
    w->axis = axis;
    w->axisLength = std::max<uint64_t>(1, c.axisLength[axis]);
    w->elementBytes = computeComplexBytes(c);
    w->contiguous = axis == 0 && c.noContiguousAxis == 0;
    w->rader = rader;
}

}  // namespace
}  // namespace planner

using namespace planner;

RaderBounds configuredRaderBounds(const TransformConfig& c) { return {c.raderUpperBound, c.raderMultiplyBound}; }

// Rader via FFT takes primes from raderFftLowerBound up and multiplication
// those from firstRaderPrime up: these bounds leave both ranges empty.
RaderBounds raderSwitchedOff(const TransformConfig& c) { return {c.raderFftLowerBound, c.firstRaderPrime}; }

ResultCode decideAxisPlan(const TransformApp* app, DirectionPlan* plan, uint64_t axis, RaderBounds rader,
                          PlanAdjustments* adjustments) {
    *adjustments = PlanAdjustments{};
    if (app == nullptr || plan == nullptr || axis >= 4) return kResultNoApp;
    const TransformConfig& c = app->configuration;
    const uint64_t tempBufferBytes = plan->tempBufferBytes;
    // Above the private bound the budget halves until every kernel's groups
    // fit: the axis splits over more kernels. One kernel whose estimate is
    // above the bound stays where the group its setup shapes is within it.
    // Both direction plans walk the same budgets, so they agree. A plan that
    // still does not fit is left to the kernel setup to refuse.
    uint64_t cap = 0;
    for (;;) {
        AxisWork w;
        startWork(&w, app, plan, axis, rader);
        w.budgetCap = cap;
        plan->tempBufferBytes = tempBufferBytes;
        ResultCode rc = planWork(&w);
        *adjustments = w.adjust;
        // A required split is the same under every budget.
        if (rc != kResultSuccess || c.groupPrivateBytes == 0 || plan->requiredSplit[axis].uploadCount != 0) return rc;
        if (largestTransformPrivateBytes(&w) <= c.groupPrivateBytes) return rc;
        if (oneKernelWithinBound(app, plan, axis, w.adjust)) return rc;
        if (w.budgetCap != 0 && w.budgetCap < kPrivateBoundSmallestBudget * w.elementBytes) return rc;
        uint64_t budget = isPowerOfTwo(w.axisLength) && !isCosineOrSine(c) ? c.localMemoryPow2 : c.localMemorySize;
        cap = (cap != 0 ? cap : budget) / 2;
    }
}

}  // namespace spekt::internal
