#include "tables/twiddle_table.h"

#include <cstdlib>
#include <cstring>

#include "core/app_records.h"
#include "spekt/spekt.h"
#include "core/host_quad.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

constexpr ResultCode kHostAllocationFailed = 1;
constexpr ResultCode kBufferCreationFailed = 4001;

int precisionLevelOf(const TransformApp* app) { return tablePrecisionLevel(app->configuration); }

// Double-double tables carry quadruple-precision low parts; the others do not.
bool wantsLows(const TransformApp* app) { return precisionLevelOf(app) == kPrecisionLevelDoubleDouble; }

// Host bytes of one table. An empty table still holds one whole (zero)
// entry, so the kernel argument is a valid buffer of its element type.
struct HostTable {
    void* bytes;
    int64_t size;
};

void releaseHost(HostTable* t) {
    std::free(t->bytes);
    t->bytes = nullptr;
    t->size = 0;
}

// Packs (cos, sin) pairs, with the low parts of a double-double table, into a
// fresh host table. Returns 1 on allocation failure.
ResultCode packHost(const double* values, const double* lows, int64_t entries, int level, HostTable* out) {
    const int64_t entryBytes = twiddleEntryBytes(level);
    out->size = (entries > 0 ? entries : 1) * entryBytes;
    out->bytes = std::calloc(1, static_cast<size_t>(out->size));
    if (out->bytes == nullptr) return kHostAllocationFailed;
    if (entries > 0) packTwiddleEntries(values, entries, level, out->bytes, lows);
    return 0;
}

// Host (cos, sin) high parts and, behind them, their low parts.
double* allocatePairs(int64_t entries) {
    return static_cast<double*>(std::malloc(static_cast<size_t>(entries) * 4 * sizeof(double)));
}

// The table of a main kernel: host values and the offsets of its regions.
ResultCode mainTable(const TransformApp* app, const KernelGenState* st, TwiddleOffsets* offsets,
                     HostTable* out) {
    out->bytes = nullptr;
    out->size = 0;
    int32_t status = computeTwiddleTable(st, offsets, nullptr);
    if (status != 0) return status;
    const int64_t entries = offsets->entryCount;
    double* values = nullptr;
    if (entries > 0) {
        values = allocatePairs(entries);
        if (values == nullptr) return kHostAllocationFailed;
        computeTwiddleTable(st, offsets, values, wantsLows(app) ? values + 2 * entries : nullptr);
    }
    ResultCode result =
        packHost(values, wantsLows(app) ? values + 2 * entries : nullptr, entries, precisionLevelOf(app), out);
    std::free(values);
    return result;
}

// The table of the extra even-length real-to-complex kernel: N/2 entries of
// angle pi*i/(N/2).
ResultCode realTable(const TransformApp* app, HostTable* out) {
    out->bytes = nullptr;
    out->size = 0;
    const int64_t half = static_cast<int64_t>(app->configuration.axisLength[0] / 2);
    double* values = nullptr;
    if (half > 0) {
        values = allocatePairs(half);
        if (values == nullptr) return kHostAllocationFailed;
        double* lows = values + 2 * half;
        for (int64_t i = 0; i < half; i++) {
            const CosSin w = wantsLows(app) ? cosSinPiRatio(i, half) : cosSinPiRatioHigh(i, half);
            values[2 * i] = w.cos.high;
            values[2 * i + 1] = w.sin.high;
            lows[2 * i] = w.cos.low;
            lows[2 * i + 1] = w.sin.low;
        }
    }
    ResultCode result = packHost(values, values + 2 * half, half, precisionLevelOf(app), out);
    std::free(values);
    return result;
}

AxisUpload* uploadOf(DirectionPlan* plan, uint64_t axis, uint64_t upload, int chain) {
    if (plan == nullptr) return nullptr;
    return chain == 1 ? &plan->secondUploads[axis][upload] : &plan->uploads[axis][upload];
}

// The packed table of `st` without its region between kernels (empty table
// when the kernel has none of its own).
ResultCode tableWithoutFourStep(const TransformApp* app, const KernelGenState* st, HostTable* out) {
    KernelGenState rest = *st;
    rest.useLUT4Step = 0;
    TwiddleOffsets offsets;
    return mainTable(app, &rest, &offsets, out);
}

// What decides the region between kernels: nothing on a first kernel or
// without the table, else its stride and length.
bool sameFourStepRegion(const KernelGenState* a, const KernelGenState* b) {
    bool hasA = a->useLUT4Step == 1 && a->uploadId > 0;
    bool hasB = b->useLUT4Step == 1 && b->uploadId > 0;
    if (hasA != hasB) return false;
    return !hasA || (a->uploadStride.intValue == b->uploadStride.intValue &&
                     a->transformLength.intValue == b->transformLength.intValue);
}

// A kernel takes another kernel's buffer only when that buffer holds exactly
// the values it would upload itself: the two plans of an application, or
// two axes, may decompose the same length into different stage lists, and a
// table laid out for one list gives wrong twiddles to the other. The region
// between kernels (up to 2^27 entries on the longest axes) is a function of
// its stride and length alone, so it is compared by those; everything else
// by value.
bool sameMainTable(const TransformApp* app, const AxisUpload* lender, const KernelGenState* own,
                   int64_t ownEntries) {
    if (lender == nullptr || lender->twiddleBuffer == nullptr) return false;
    TwiddleOffsets offsets;
    if (computeTwiddleTable(&lender->state, &offsets, nullptr) != 0) return false;
    if (offsets.entryCount != ownEntries || !sameFourStepRegion(&lender->state, own)) return false;
    HostTable theirs{nullptr, 0}, mine{nullptr, 0};
    bool same = tableWithoutFourStep(app, &lender->state, &theirs) == 0 &&
                tableWithoutFourStep(app, own, &mine) == 0 && theirs.size == mine.size &&
                std::memcmp(theirs.bytes, mine.bytes, static_cast<size_t>(mine.size)) == 0;
    releaseHost(&theirs);
    releaseHost(&mine);
    return same;
}

// Candidate lenders in the order they are tried: the first chain of the
// same axis and upload (for the second chain of a Bluestein axis), the
// inverse plan's kernel of the same place (for the forward plan; the inverse
// plan is built first), axis 0, then the earlier axes.
AxisUpload* findLender(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                       int inverse, int chain, int64_t ownEntries) {
    AxisUpload* candidates[6];
    int count = 0;
    if (chain == 1) candidates[count++] = uploadOf(plan, axis, upload, 0);
    if (!inverse && !app->configuration.forwardOnly && app->inversePlan != plan)
        candidates[count++] = uploadOf(app->inversePlan, axis, upload, chain);
    for (uint64_t j = 0; j < axis && count < 6; j++) candidates[count++] = uploadOf(plan, j, upload, 0);
    const AxisUpload* self = uploadOf(plan, axis, upload, chain);
    for (int k = 0; k < count; k++)
        if (candidates[k] != self && sameMainTable(app, candidates[k], &self->state, ownEntries))
            return candidates[k];
    return nullptr;
}

ResultCode createTableBuffer(TransformApp* app, const HostTable* host, cl_mem* buffer) {
    cl_int err = CL_SUCCESS;
    cl_context context = app->configuration.contextRef ? *app->configuration.contextRef : nullptr;
    *buffer = clCreateBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                             static_cast<size_t>(host->size), host->bytes, &err);
    if (err != CL_SUCCESS || *buffer == nullptr) {
        *buffer = nullptr;
        return kBufferCreationFailed;
    }
    return 0;
}

// An upload with a lender uses the lender's table buffer (and does not own
// it); otherwise it gets its own buffer filled from the host table.
ResultCode shareOrCreateTable(TransformApp* app, const HostTable* host, const AxisUpload* lender,
                              AxisUpload* self) {
    if (lender != nullptr) {
        self->twiddleBuffer = lender->twiddleBuffer;
        self->twiddleBufferBorrowed = 1;
        return 0;
    }
    self->twiddleBufferBorrowed = 0;
    return createTableBuffer(app, host, &self->twiddleBuffer);
}

}  // namespace

int tablePrecisionLevel(const TransformConfig& c) {
    if (c.precisionDoubleDouble || c.precisionDoubleDoubleCompute) return kPrecisionLevelDoubleDouble;
    if (c.precisionDouble || c.precisionDoubleCompute) return 1;
    return 0;
}

ResultCode buildTwiddleTable(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                             int inverse, int chain) {
    if (app->configuration.twiddleTableMode != 1) return 0;
    if (axis >= 4 || upload >= 4) return 6;
    AxisUpload* self = uploadOf(plan, axis, upload, chain);
    KernelGenState* st = &self->state;
    TwiddleOffsets offsets;
    ResultCode result = computeTwiddleTable(st, &offsets, nullptr);
    if (result != 0) return result;
    applyTwiddleOffsets(st, &offsets);
    const int64_t entries = offsets.entryCount > 0 ? offsets.entryCount : 1;
    st->twiddleBytes = entries * twiddleEntryBytes(precisionLevelOf(app));
    // A lender is found before any value is computed, so an equal table is
    // never computed twice.
    AxisUpload* lender = findLender(app, plan, axis, upload, inverse, chain, offsets.entryCount);
    HostTable host{nullptr, 0};
    if (lender == nullptr && (result = mainTable(app, st, &offsets, &host)) != 0) {
        releaseHost(&host);
        return result;
    }
    result = shareOrCreateTable(app, &host, lender, self);
    releaseHost(&host);
    return result;
}

ResultCode buildRealTwiddleTable(TransformApp* app, DirectionPlan* plan, int inverse) {
    if (app->configuration.twiddleTableMode != 1) return 0;
    AxisUpload* self = &plan->extraUpload;
    HostTable host;
    ResultCode result = realTable(app, &host);
    if (result != 0) {
        releaseHost(&host);
        return result;
    }
    self->state.twiddleBytes = host.size;
    // The table depends only on the length and the precision, so the forward
    // plan can always take the inverse plan's.
    const AxisUpload* lender = (!inverse && !app->configuration.forwardOnly && app->inversePlan &&
                                app->inversePlan != plan)
                                   ? &app->inversePlan->extraUpload
                                   : nullptr;
    if (lender != nullptr && lender->twiddleBuffer == nullptr) lender = nullptr;
    result = shareOrCreateTable(app, &host, lender, self);
    releaseHost(&host);
    return result;
}

}  // namespace spekt::internal
