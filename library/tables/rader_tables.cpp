/*
 * Builds the lookup data Rader stages need: generator powers in an OpenCL buffer and, for primes
 * handled by FFT, kernel spectra in host memory. Both are shared through the application: power
 * tables by axis and upload index, spectra by prime. A power table is sized by a counting pass
 * that also writes each record's offset, then filled by a second pass of the same function.
 * Spectra come from a caller-supplied fill callback, which runs only when a prime is not cached
 * yet.
 */
#include "tables/rader_tables.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/numeric_constants.h"
#include "core/planner_constants.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

constexpr int kLevelDouble = 1;

// Multiplies e times rather than squaring, so the cost grows linearly with e. Reducing after every
// step keeps the product within 64 bits for any p below 2^32. Example: g = 3, e = 4, p = 7 runs
// through 1, 3, 2, 6, 4 and returns 4.
uint64_t powMod(uint64_t g, uint64_t e, uint64_t p) {
    uint64_t r = 1 % p;
    for (uint64_t k = 0; k < e; k++) r = (r * g) % p;
    return r;
}

bool hasRecords(const KernelGenState& st) { return st.raderRecords != nullptr && st.raderCount > 0; }

// The upload that made the application's table of this axis and upload:
// the first chain of the same plan, or the other plan's first chain.
const AxisUpload* tableOwner(const TransformApp* app, uint64_t axis, uint64_t index, const AxisUpload* self) {
    const DirectionPlan* plans[] = {app->inversePlan, app->forwardPlan};
    cl_mem table = app->raderPowBuffers[axis][index];
    for (const DirectionPlan* plan : plans) {
        if (plan == nullptr) continue;
        const AxisUpload* candidate = &plan->uploads[axis][index];
        if (candidate != self && candidate->raderPowBuffer == table && !candidate->raderPowBufferOwned)
            return candidate;
    }
    return nullptr;
}

// Two kernels need the same table when their records list the same primes
// and generators in the same order.
bool samePowers(const KernelGenState& a, const KernelGenState& b) {
    int64_t i = 0, j = 0;
    for (;; i++, j++) {
        while (i < a.raderCount && a.raderRecords[i].prime == 0) i++;
        while (j < b.raderCount && b.raderRecords[j].prime == 0) j++;
        // Equal only when both lists run out together; a list that is merely a prefix of the other
        // needs a different table.
        if (i >= a.raderCount || j >= b.raderCount) return i >= a.raderCount && j >= b.raderCount;
        if (a.raderRecords[i].prime != b.raderRecords[j].prime ||
            a.raderRecords[i].generator != b.raderRecords[j].generator)
            return false;
    }
}

ResultCode createPowBuffer(TransformApp* app, KernelGenState* st, cl_mem* buffer, uint64_t* bytes) {
    // The first pass only counts. An empty table still gets one zero entry, because OpenCL rejects
    // buffers of size zero.
    uint64_t entries = raderPowerEntries(st, nullptr);
    uint32_t* values = static_cast<uint32_t*>(calloc(entries > 0 ? entries : 1, sizeof(uint32_t)));
    if (values == nullptr) return kResultAllocationFailed;
    raderPowerEntries(st, values);
    *bytes = (entries > 0 ? entries : 1) * sizeof(uint32_t);
    cl_int err = CL_SUCCESS;
    cl_context context = app->configuration.contextRef ? *app->configuration.contextRef : nullptr;
    *buffer = clCreateBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, *bytes, values, &err);
    // CL_MEM_COPY_HOST_PTR has copied the values by the time the call returns, so the host array
    // can go on success and failure alike.
    free(values);
    if (err != CL_SUCCESS || *buffer == nullptr) {
        *buffer = nullptr;
        return kResultCreateBufferFailed;
    }
    return kResultSuccess;
}

// The prime alone is the key, so kernels that share an entry must agree on generator and precision
// level. Returns -1 on a miss.
int64_t cachedSpectrum(const TransformApp* app, int64_t prime) {
    uint64_t count = app->raderKernelCount < kRaderSpectrumCacheEntries ? app->raderKernelCount
                                                                        : kRaderSpectrumCacheEntries;
    for (uint64_t k = 0; k < count; k++)
        if (app->raderKernelPrime[k] == (uint64_t)prime) return (int64_t)k;
    return -1;
}

uint64_t cachedBytes(const TransformApp* app) {
    uint64_t total = 0;
    for (uint64_t k = 0; k < app->raderKernelCount && k < kRaderSpectrumCacheEntries; k++)
        total += app->raderKernelBytes[k];
    return total;
}

ResultCode newSpectrum(TransformApp* app, const RaderPrime& record, int level, RaderSpectrumFill fill,
                       void* context, int64_t* slot) {
    if (app->raderKernelCount >= kRaderSpectrumCacheEntries) return kResultTooManyRaderPrimes;
    uint64_t bytes = (uint64_t)(record.prime - 1) * (uint64_t)twiddleEntryBytes(level);
    void* data = calloc(1, bytes);
    if (data == nullptr) return kResultAllocationFailed;
    // The offset passed is the sum of all earlier entries, so it depends on the order in which
    // primes are first met. With 8-byte entries, 17 followed by 29 gives offsets 0 and 16 * 8 =
    // 128.
    ResultCode r = fill(app, record, level, cachedBytes(app), bytes, data, context);
    if (r != kResultSuccess) {
        free(data);
        return r;
    }
    // The entry is counted only after the fill succeeded; a failure frees the data and leaves the
    // cache as it was.
    uint64_t k = app->raderKernelCount++;
    app->raderKernelPrime[k] = (uint64_t)record.prime;
    app->raderKernelBytes[k] = bytes;
    app->raderKernelData[k] = data;
    *slot = (int64_t)k;
    return kResultSuccess;
}

}  // namespace

uint64_t raderPowerEntries(KernelGenState* st, uint32_t* values) {
    uint64_t at = 0;
    for (int64_t i = 0; hasRecords(*st) && i < st->raderCount; i++) {
        RaderPrime& r = st->raderRecords[i];
        if (r.prime <= 0) continue;
        // Set even when values is null. For primes 3 and 5, both with generator 2, the offsets are
        // 0 and 3, the table is 1 2 1 1 2 4 3 1, and 8 is returned.
        r.powOffset = (int64_t)at;
        uint64_t power = 1;
        for (int64_t k = 0; k < r.prime; k++) {
            if (values != nullptr) values[at + (uint64_t)k] = (uint32_t)power;
            power = (power * (uint64_t)r.generator) % (uint64_t)r.prime;
        }
        at += (uint64_t)r.prime;
    }
    return at;
}

ResultCode buildRaderPowTable(TransformApp* app, AxisUpload* upload, uint64_t axis, uint64_t index) {
    KernelGenState* st = &upload->state;
    if (!st->useRaderPow) return kResultSuccess;
    if (axis >= 4 || index >= 4) return kResultUnsupportedTypes;
    // Called for its side effect: a kernel that ends up sharing a table creates none, yet its
    // records still need their offsets.
    raderPowerEntries(st, nullptr);
    if (app->raderPowBuffers[axis][index] == nullptr) {
        ResultCode r = createPowBuffer(app, st, &app->raderPowBuffers[axis][index], &app->raderPowBytes[axis][index]);
        if (r == kResultSuccess) upload->raderPowBuffer = app->raderPowBuffers[axis][index];
        return r;
    }
    const AxisUpload* owner = tableOwner(app, axis, index, upload);
    // Sharing needs proof from the upload that uses the application's table; if none is found, the
    // kernel gets its own.
    if (owner != nullptr && samePowers(owner->state, *st)) {
        upload->raderPowBuffer = app->raderPowBuffers[axis][index];
        return kResultSuccess;
    }
    // The other plan split this axis differently: its table would send the
    // stages to the wrong powers.
    uint64_t bytes = 0;
    ResultCode r = createPowBuffer(app, st, &upload->raderPowBuffer, &bytes);
    // Marks the buffer as the kernel's, which also keeps tableOwner from choosing this upload as
    // the shared table's owner.
    if (r == kResultSuccess) upload->raderPowBufferOwned = 1;
    return r;
}

ResultCode raderKernelSequence(const RaderPrime& record, int precisionLevel, void* out) {
    int64_t n = record.prime - 1;
    const size_t pairs = (size_t)(n > 0 ? n : 1) * 2;
    double* values = static_cast<double*>(malloc(2 * pairs * sizeof(double)));
    if (values == nullptr) return kResultAllocationFailed;
    double* lows = values + pairs;
    for (int64_t j = 0; j < n; j++) {
        // The exponent falls from p-1 to 1, so the powers appear in reverse order: p = 5 with g =
        // 2 gives e = 1, 3, 4, 2.
        uint64_t e = powMod((uint64_t)record.generator, (uint64_t)(n - j), (uint64_t)record.prime);
        // exp(-2 pi i e / p): the negative angle.
        const CosSin w = cosSinPiRatio(-2 * (int64_t)e, record.prime);
        values[2 * j] = w.cos.high;
        values[2 * j + 1] = w.sin.high;
        lows[2 * j] = w.cos.low;
        lows[2 * j + 1] = w.sin.low;
    }
    packTwiddleEntries(values, n, precisionLevel, out, lows);
    free(values);
    return kResultSuccess;
}

void raderSpectrumEntry(const void* spectrum, int precisionLevel, int64_t k, HighLow* re, HighLow* im) {
    if (precisionLevel == kPrecisionLevelDoubleDouble) {
        // Four doubles per entry: real high, real low, imaginary high, imaginary low.
        const double* v = static_cast<const double*>(spectrum) + 4 * k;
        *re = {v[0], v[1]};
        *im = {v[2], v[3]};
    } else if (precisionLevel == kLevelDouble) {
        const double* v = static_cast<const double*>(spectrum) + 2 * k;
        *re = {v[0], 0.0};
        *im = {v[1], 0.0};
    } else {
        const float* v = static_cast<const float*>(spectrum) + 2 * k;
        *re = {v[0], 0.0};
        *im = {v[1], 0.0};
    }
}

ResultCode buildRaderSpectra(TransformApp* app, AxisUpload* upload, RaderSpectrumFill fill, void* context) {
    KernelGenState* st = &upload->state;
    for (int64_t i = 0; hasRecords(*st) && i < st->raderCount; i++) {
        RaderPrime& record = st->raderRecords[i];
        if (record.method != planner::kRaderViaFft || record.prime <= 0) continue;
        // A prime that occurs twice in one kernel is filled once, since the second record finds
        // the slot the first one made.
        int64_t slot = cachedSpectrum(app, record.prime);
        if (slot < 0) {
            ResultCode r = newSpectrum(app, record, (int)st->precisionLevel, fill, context, &slot);
            if (r != kResultSuccess) return r;
        }
        // The record only borrows the pointer; the data stays with the application's cache and
        // must outlive the record's use of it. If a later prime fails, the records already set
        // keep their spectra.
        record.kernelSpectrum = app->raderKernelData[slot];
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
