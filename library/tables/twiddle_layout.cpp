#include "tables/twiddle_layout.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/kernel_gen_state.h"
#include "core/host_quad.h"
#include "core/rader_prime.h"
#include "tables/rader_tables.h"

namespace spekt::internal {


namespace {

constexpr int kPrecisionLevelDouble = 1;

bool isPowerOfTwo(int64_t r) { return r > 0 && (r & (r - 1)) == 0; }

// Where the entries go: (cos, sin) high parts in `values`, the low parts in
// `lows` when a double-double table wants them. Null values: count only.
struct TableSink {
    double* values;
    double* lows;
};

void putPair(const TableSink& out, int64_t k, const CosSin& w) {
    if (out.values == nullptr) return;
    out.values[2 * k] = w.cos.high;
    out.values[2 * k + 1] = w.sin.high;
    if (out.lows == nullptr) return;
    out.lows[2 * k] = w.cos.low;
    out.lows[2 * k + 1] = w.sin.low;
}

// Entry k = (cos t, sin t) with t = pi * numerator / denominator.
void put(const TableSink& out, int64_t k, int64_t numerator, int64_t denominator) {
    if (out.values == nullptr) return;
    // Only a double-double table asks for low parts; the others take the fast high parts.
    putPair(out, k, out.lows != nullptr ? cosSinPiRatio(numerator, denominator)
                                        : cosSinPiRatioHigh(numerator, denominator));
}

// Region of one stage of radix r after sub-transforms of length S, at entry
// `at`. Returns its entry count.
int64_t stageRegion(int64_t r, int raderStage, int64_t S, int64_t at, const TableSink& values) {
    if (values.values != nullptr) {
        if (raderStage) {
            for (int64_t i = 0; i < S; i++)
                for (int64_t j = 0; j < r; j++) put(values, at + i * r + j, 2 * i * j, r * S);
        } else if (isPowerOfTwo(r)) {
            for (int64_t b = 0; b < twiddleStageBlocks(r, 0); b++)
                for (int64_t i = 0; i < S; i++) put(values, at + b * S + i, i, S << b);
        } else {
            for (int64_t b = 0; b < r - 1; b++)
                for (int64_t i = 0; i < S; i++) put(values, at + b * S + i, 2 * i * (r - 1 - b), r * S);
        }
    }
    return twiddleStageBlocks(r, raderStage) * S;
}

// Regions of stages 1 .. count-1 of a list, taken forward or from its end.
int64_t stageList(const int64_t* radices, const int64_t* raderFlags, int64_t count, bool reversed,
                  int64_t at, const TableSink& values) {
    int64_t S = 1;
    int64_t used = 0;
    for (int64_t n = 0; n < count; n++) {
        const int64_t s = reversed ? count - 1 - n : n;
        const int64_t r = radices[s];
        const int rader = raderFlags != nullptr && raderFlags[s] != 0;
        if (n > 0) used += stageRegion(r, rader, S, at + used, values);
        S *= r;
    }
    return used;
}

// Twiddles between the kernels of a multi-kernel axis.
int64_t fourStepRegion(int64_t stride, int64_t length, int64_t at, const TableSink& values) {
    if (values.values != nullptr)
        for (int64_t j = 0; j < length; j++)
            for (int64_t i = 0; i < stride; i++) put(values, at + i + j * stride, 2 * i * j, stride * length);
    return stride * length;
}

int64_t powMod(int64_t g, int64_t e, int64_t p) {
    int64_t result = 1 % p;
    for (int64_t k = 0; k < e; k++) result = (result * g) % p;
    return result;
}

// The p-1 kernel values of one Rader prime. Method 1: the conjugated roots
// of unity in generator order; method 0: the inner kernel's spectrum divided
// by p-1 (kernelSpectrum holds p-1 values in the compute precision), zeros
// until it exists.
int64_t raderKernelRegion(const RaderPrime* rp, int precisionLevel, int64_t at, const TableSink& values) {
    const int64_t p = rp->prime;
    if (values.values != nullptr) {
        const void* spectrum = rp->kernelSpectrum;
        for (int64_t i = 0; i < p - 1; i++) {
            if (rp->method == 1) {
                // The conjugate: the negative angle.
                put(values, at + i, -2 * powMod(rp->generator, p - 1 - i, p), p);
            } else {
                // Divided in quadruple precision, so a double-double spectrum keeps its low parts.
                HighLow re{0.0, 0.0}, im{0.0, 0.0};
                if (spectrum != nullptr) raderSpectrumEntry(spectrum, precisionLevel, i, &re, &im);
                putPair(values, at + i, CosSin{highLowQuotient(re, p - 1), highLowQuotient(im, p - 1)});
            }
        }
    }
    return p - 1;
}

// Cosine and sine transforms of types II to IV keep the twiddles of their
// pre- and post-processing in the table. The pre-processing runs in the
// kernel that reads the data first (the last upload, never the second chain
// of a Bluestein axis); the post-processing, and the final write of type IV,
// in the kernel that writes last (upload 0 unless a Bluestein axis runs a
// second chain, whose last upload then does it).
struct CosineRoles {
    bool pre, post;
};

CosineRoles cosineRoles(const KernelGenState* st) {
    const bool last = st->uploadId == st->uploadCount - 1 || st->uploadCount <= 1;
    const bool secondChain = st->useBluestein && st->chainIndex == 1;
    const bool chainsFollow = st->useBluestein && st->chainIndex == 0 && st->uploadCount > 1;
    CosineRoles roles;
    roles.pre = last && !secondChain;
    roles.post = (st->uploadId == 0 && !chainsFollow && !secondChain) || (secondChain && last);
    return roles;
}

int64_t angleRegion(int64_t count, long double scale, long double shift, int64_t at, const TableSink& values) {
    // entry i: theta = scale * (i + shift) * pi
    if (values.values != nullptr)
        for (int64_t i = 0; i < count; i++)
            putPair(values, at + i, cosSinPiFraction(scale * (static_cast<long double>(i) + shift)));
    return count;
}

int64_t cosineRegions(const KernelGenState* st, TwiddleOffsets* off, int64_t at, const TableSink& values) {
    const int64_t kind = st->dctType != 0 ? st->dctType : st->dstType;
    const int64_t N = st->axisLengthConfig;
    const CosineRoles roles = cosineRoles(st);
    int64_t used = 0;
    off->cosineLutOffset = at;
    if (kind == 2 || kind == 3) {
        // Type III reads forward (and type II inverse) through the pre-processing.
        const bool preKind = (kind == 3) != (st->inverse != 0);
        if (preKind ? roles.pre : roles.post)
            used += angleRegion(N / 2 + 2, 1.0L / (2 * N), 0.0L, at, values);
    } else if (kind == 4 && N % 2 == 0) {
        if (roles.pre) used += angleRegion(N / 4 + 2, 1.0L / N, 0.0L, at, values);
        off->cosineLutOffset2 = at + used;
        if (roles.post) used += angleRegion(N / 2, -2.0L / (4 * N), 0.5L, at + used, values);
        return used;
    }
    off->cosineLutOffset2 = at + used;
    return used;
}

bool hasRaderStage(const KernelGenState* st) {
    for (int64_t s = 0; s < st->stageCount; s++)
        if (st->stageRader[s] != 0) return true;
    return false;
}

}  // namespace

int64_t twiddleStageBlocks(int64_t radix, int raderStage) {
    if (radix < 2) return 0;
    if (raderStage) return radix;
    if (isPowerOfTwo(radix)) {
        int64_t layers = 0;
        for (int64_t r = radix; r > 1; r >>= 1) layers++;
        return layers;
    }
    return radix - 1;
}

int64_t stageRegionEntries(const int64_t* radices, const int64_t* raderFlags, int64_t count) {
    return stageList(radices, raderFlags, count, false, 0, TableSink{nullptr, nullptr});
}

int32_t computeTwiddleTable(const KernelGenState* st, TwiddleOffsets* off, double* highs, double* lows) {
    std::memset(off, 0, sizeof(*off));
    const TableSink values{highs, lows};
    if (st->raderCount > kMaxTableRaders) return 6;
    int64_t at = stageList(st->stageRadix, st->stageRader, st->stageCount, false, 0, values);
    const RaderPrime* records = st->raderRecords;
    for (int64_t k = 0; k < st->raderCount; k++) {
        if (records[k].method != 0) continue;
        off->raderForward[k] = at;
        at += stageList(records[k].innerStages, nullptr, records[k].innerStageCount, false, at, values);
    }
    for (int64_t k = 0; k < st->raderCount; k++) {
        if (records[k].method != 0) continue;
        off->raderInverse[k] = at;
        at += stageList(records[k].innerStages, nullptr, records[k].innerStageCount, true, at, values);
    }
    off->lut4StepOffset = at;
    if (st->useLUT4Step == 1 && st->uploadId > 0)
        at += fourStepRegion(st->uploadStride.intValue, st->transformLength.intValue, at, values);
    at += cosineRegions(st, off, at, values);
    if (hasRaderStage(st) && st->raderKernelsInConstants == 0) {
        for (int64_t k = 0; k < st->raderCount; k++) {
            off->raderKernel[k] = at;
            at += raderKernelRegion(&records[k], (int)st->precisionLevel, at, values);
        }
    }
    off->entryCount = at;
    return 0;
}

void applyTwiddleOffsets(KernelGenState* st, const TwiddleOffsets* off) {
    st->lut4StepOffset = off->lut4StepOffset;
    st->cosineLutOffset = off->cosineLutOffset;
    st->cosineLutOffset2 = off->cosineLutOffset2;
    for (int64_t k = 0; k < st->raderCount && k < kMaxTableRaders; k++) {
        st->raderRecords[k].lutForwardOffset = off->raderForward[k];
        st->raderRecords[k].lutInverseOffset = off->raderInverse[k];
        st->raderRecords[k].lutKernelOffset = off->raderKernel[k];
    }
}

int64_t twiddleEntryBytes(int precisionLevel) {
    if (precisionLevel == kPrecisionLevelDoubleDouble) return 32;
    if (precisionLevel == kPrecisionLevelDouble) return 16;
    return 8;
}

void packTwiddleEntries(const double* values, int64_t entries, int precisionLevel, void* out,
                        const double* lows) {
    if (precisionLevel == kPrecisionLevelDoubleDouble) {
        double* d = static_cast<double*>(out);
        for (int64_t k = 0; k < entries; k++) {
            d[4 * k] = values[2 * k];
            d[4 * k + 1] = lows != nullptr ? lows[2 * k] : 0.0;
            d[4 * k + 2] = values[2 * k + 1];
            d[4 * k + 3] = lows != nullptr ? lows[2 * k + 1] : 0.0;
        }
    } else if (precisionLevel == kPrecisionLevelDouble) {
        std::memcpy(out, values, static_cast<size_t>(entries) * 2 * sizeof(double));
    } else {
        float* f = static_cast<float*>(out);
        for (int64_t k = 0; k < 2 * entries; k++) f[k] = static_cast<float>(values[k]);
    }
}

}  // namespace spekt::internal
