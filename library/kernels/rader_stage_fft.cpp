// Rader stage by an inner FFT (method 0). The p - 1 inputs of each of the B
// transforms, taken in generator order, go through a forward FFT of length
// p - 1, are multiplied by the kernel spectrum (divided by p - 1 in the
// table), and go back through the inverse FFT; x[0] added to entry 0 of the
// product reaches every output of the inverse FFT, which then holds
// x[0] + c[q] directly.
//
// Inner element m of transform b lives at (m + 1)*B + b of the sequence, so
// x[0] (at b) is never overwritten. Every inner stage spreads its B*(p-1)/r
// butterflies over the n threads along the transform (butterfly = L + k*n,
// transform = butterfly mod B, so neighbouring threads touch neighbouring
// words), loads all of them, passes a barrier, and stores all of them.
//
// Transforms occupy disjoint places, so when the threads cannot hold the
// butterflies of all B transforms at once, the inner transforms run for a
// batch of transforms after another; the results then wait in the work
// area (x[0] + c[q] at (q + 1)*B + b, X[0] at b) until a last pass moves
// them to their self-sorted places.
#include "kernels/rader_stage.h"

#include <algorithm>
#include <cstdlib>

#include "core/numeric_constants.h"
#include "kernels/memory_access.h"
#include "kernels/radix_butterfly.h"
#include "kernels/rader_support.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

struct InnerStage {
    int64_t radix;
    int64_t subLength;    // product of the earlier inner radices
    int64_t lutOffset;    // the inner stage's table region
    double angle;         // -pi/subLength forward, +pi/subLength inverse
    int64_t butterflies;  // transforms of the batch * (p - 1) / radix
    int64_t rounds;       // butterflies per thread, ceil(butterflies / n)
    bool first;           // reads the stage's inputs in generator order
    bool lastForward;     // multiplies by the kernel spectrum
    bool lastInverse;     // stores the outputs of the Rader stage
};

constexpr int kMaxInner = 2 * kMaxInnerStages;

// The transforms whose inner transforms run together.
struct Batch {
    int64_t first;
    int64_t count;
    bool keepInWorkArea;  // results stay in the work area for the last pass
};

// Forward inner stages, then the inverse ones in reverse order, each with
// the table offsets the twiddle layout gives the two lists.
int64_t listInnerStages(const RaderStage& r, long double pi, int64_t transforms, InnerStage* out) {
    const RaderPrime& rec = *r.record;
    int64_t count = rec.innerStageCount;
    if (count <= 0 || count > kMaxInnerStages) return 0;
    for (int pass = 0; pass < 2; pass++) {
        int64_t S = 1, region = pass == 0 ? rec.lutForwardOffset : rec.lutInverseOffset;
        for (int64_t i = 0; i < count; i++) {
            InnerStage& s = out[pass * count + i];
            s = InnerStage{};
            s.radix = rec.innerStages[pass == 0 ? i : count - 1 - i];
            s.subLength = S;
            s.lutOffset = region;
            s.angle = (double)(pass == 0 ? -pi / S : pi / S);
            s.butterflies = transforms * (r.p - 1) / s.radix;
            s.rounds = ceilDiv(s.butterflies, r.n);
            s.first = pass == 0 && i == 0;
            s.lastForward = pass == 0 && i == count - 1;
            s.lastInverse = pass == 1 && i == count - 1;
            if (i >= 1) region += S * twiddleStageBlocks(s.radix, 0);
            S *= s.radix;
        }
    }
    return 2 * count;
}

CodeValue* reg(KernelGenState* st, const InnerStage& s, int64_t round, int64_t k) {
    return &st->temp[round * s.radix + k];
}

// raderIDx = the butterfly within its transform, raderIDx2 = the transform.
void workItem(KernelGenState* st, const RaderStage& r, const Batch& batch, int64_t round) {
    addImmediate(st, &st->raderIDx2, r.L, round * r.n);
    divImmediate(st, &st->raderIDx, &st->raderIDx2, batch.count);
    modImmediate(st, &st->raderIDx2, &st->raderIDx2, batch.count);
    if (batch.first > 0) addImmediate(st, &st->raderIDx2, &st->raderIDx2, batch.first);
}

// x[0] of the thread's transform into x0_0 (only the butterfly 0 of a
// transform, which thread b owns in every inner stage).
void loadFirstInput(KernelGenState* st, const RaderStage& r) {
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->raderIDx, &zero);
    elementPosition(st, r, &zero, &st->raderIDx2, &st->combinedID);
    emitSharedLoad(st, &st->x0[0], &st->sdataID);
    emitEnd(st);
}

// Inputs of the first inner stage: a[m] = x[g^m] with its stage twiddle.
void loadGeneratorOrder(KernelGenState* st, const RaderStage& r, const InnerStage& s, int64_t round) {
    if (r.S > 1) modImmediate(st, &st->blockInvocationID, &st->raderIDx2, r.S);
    for (int64_t k = 0; k < s.radix; k++) {
        addImmediate(st, &st->inoutID, &st->raderIDx, k * (r.p - 1) / s.radix);
        emitRaderPower(st, r, &st->tempInt, &st->inoutID);
        elementPosition(st, r, &st->tempInt, &st->raderIDx2, &st->combinedID);
        emitSharedLoad(st, reg(st, s, round, k), &st->sdataID);
        applyStageTwiddle(st, r, reg(st, s, round, k), &st->blockInvocationID, &st->tempInt);
    }
}

// Inputs of a later inner stage from the work area: element
// raderIDx + k*(p-1)/r at (element + 1)*B + transform.
void loadWorkArea(KernelGenState* st, const RaderStage& r, const InnerStage& s, int64_t round) {
    mulImmediate(st, &st->tempInt, &st->raderIDx, r.B);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->raderIDx2);
    for (int64_t k = 0; k < s.radix; k++) {
        addImmediate(st, &st->sdataID, &st->tempInt, (k * (r.p - 1) / s.radix + 1) * r.B);
        mapToSharedLayout(st, &st->combinedID);
        emitSharedLoad(st, reg(st, s, round, k), &st->sdataID);
    }
}

void butterfly(KernelGenState* st, const InnerStage& s, int64_t round) {
    if (s.subLength > 1) {
        modImmediate(st, &st->stageInvocationID, &st->raderIDx, s.subLength);
        if (st->useTwiddleLUT) {
            addImmediate(st, &st->LUTId, &st->stageInvocationID, s.lutOffset);
        } else {
            CodeValue step = realImmediate(st, s.angle);
            emitMul(st, &st->angle, &st->stageInvocationID, &step, nullptr);
        }
    }
    CodeValue regs[32];
    for (int64_t k = 0; k < s.radix; k++) regs[k] = *reg(st, s, round, k);
    emitRadixButterfly(st, s.radix, s.subLength, s.lutOffset, s.angle, regs);
    for (int64_t k = 0; k < s.radix; k++) *reg(st, s, round, k) = regs[k];
}

void loadAndCompute(KernelGenState* st, const RaderStage& r, const Batch& batch, const InnerStage& s) {
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t round = 0; round < s.rounds; round++) {
        bool guard = openWorkItem(st, r, round, s.butterflies);
        workItem(st, r, batch, round);
        if (s.first && round == 0) loadFirstInput(st, r);
        if (s.first) loadGeneratorOrder(st, r, s, round);
        else loadWorkArea(st, r, s, round);
        butterfly(st, s, round);
        if (guard) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

// combinedID = where output 0 of the butterfly goes in the inner sequence
// (self-sorted); output k is combinedID + k*subLength.
void innerOutputBase(KernelGenState* st, const InnerStage& s) {
    if (s.subLength == 1) {
        mulImmediate(st, &st->combinedID, &st->raderIDx, s.radix);
        return;
    }
    modImmediate(st, &st->stageInvocationID, &st->raderIDx, s.subLength);
    emitSub(st, &st->combinedID, &st->raderIDx, &st->stageInvocationID);
    mulImmediate(st, &st->combinedID, &st->combinedID, s.radix);
    emitAdd(st, &st->combinedID, &st->combinedID, &st->stageInvocationID);
}

// After the forward inner transform: X[0] = x[0] + A[0] is kept in x0_1,
// every value is multiplied by its kernel entry, and x[0] joins entry 0.
void multiplyBySpectrum(KernelGenState* st, const RaderStage& r, const InnerStage& s, int64_t round) {
    CodeValue zero = immediate(0);
    if (round == 0) {
        emitIfEqual(st, &st->raderIDx, &zero);
        emitAdd(st, &st->x0[1], &st->x0[0], reg(st, s, 0, 0));
        emitEnd(st);
    }
    for (int64_t k = 0; k < s.radix; k++) {
        addImmediate(st, &st->inoutID, &st->combinedID, k * s.subLength);
        emitRaderKernelEntry(st, r, &st->w, &st->inoutID);
        emitMul(st, reg(st, s, round, k), reg(st, s, round, k), &st->w, &st->loc_0);
    }
    if (round == 0) {
        emitIfEqual(st, &st->raderIDx, &zero);
        emitAdd(st, reg(st, s, 0, 0), reg(st, s, 0, 0), &st->x0[0]);
        emitEnd(st);
    }
}

void storeWorkArea(KernelGenState* st, const RaderStage& r, const InnerStage& s, int64_t round) {
    mulImmediate(st, &st->tempInt, &st->combinedID, r.B);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->raderIDx2);
    for (int64_t k = 0; k < s.radix; k++) {
        addImmediate(st, &st->sdataID, &st->tempInt, (k * s.subLength + 1) * r.B);
        mapToSharedLayout(st, &st->stageInvocationID);
        emitSharedStore(st, &st->sdataID, reg(st, s, round, k));
    }
}

// Output q of the inverse inner transform is X[g^-q] (X[p - g^-q] in an
// inverse pass), g^-q being power table entry p - 1 - q.
void storeOutputs(KernelGenState* st, const RaderStage& r, const InnerStage& s, int64_t round) {
    emitOutputBase(st, r, &st->blockInvocationID, &st->stageInvocationID, &st->raderIDx2);
    CodeValue p = immediate(r.p);
    for (int64_t k = 0; k < s.radix; k++) {
        CodeValue entry = immediate(r.p - 1 - k * s.subLength);
        emitSub(st, &st->inoutID, &entry, &st->combinedID);
        emitRaderPower(st, r, &st->tempInt, &st->inoutID);
        if (r.inverse) emitSub(st, &st->tempInt, &p, &st->tempInt);
        outputPosition(st, r, &st->blockInvocationID, &st->tempInt, &st->inoutID);
        scaleOutput(st, r, reg(st, s, round, k));
        emitSharedStore(st, &st->sdataID, reg(st, s, round, k));
    }
    if (round != 0) return;
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->raderIDx, &zero);
    outputPosition(st, r, &st->blockInvocationID, &zero, &st->inoutID);
    scaleOutput(st, r, &st->x0[1]);
    emitSharedStore(st, &st->sdataID, &st->x0[1]);
    emitEnd(st);
}

// X[0] of the thread's transform waits at its x[0] place.
void keepFirstOutput(KernelGenState* st, const RaderStage& r) {
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->raderIDx, &zero);
    elementPosition(st, r, &zero, &st->raderIDx2, &st->stageInvocationID);
    emitSharedStore(st, &st->sdataID, &st->x0[1]);
    emitEnd(st);
}

void storeResults(KernelGenState* st, const RaderStage& r, const Batch& batch, const InnerStage& s) {
    emitBarrier(st);
    bool final = s.lastInverse && !batch.keepInWorkArea;
    if (final) useOutputLayout(st, r);
    bool enabled = openEnabledThreads(st);
    for (int64_t round = 0; round < s.rounds; round++) {
        bool guard = openWorkItem(st, r, round, s.butterflies);
        workItem(st, r, batch, round);
        innerOutputBase(st, s);
        if (s.lastForward) multiplyBySpectrum(st, r, s, round);
        if (final) {
            storeOutputs(st, r, s, round);
        } else {
            storeWorkArea(st, r, s, round);
            if (s.lastInverse && round == 0) keepFirstOutput(st, r);
        }
        if (guard) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

// The butterflies of `transforms` transforms fit the registers in every
// inner stage (thread b keeps x[0] and X[0] of transform b).
bool batchFits(const KernelGenState* st, const RaderStage& r, const InnerStage* stages, int64_t count,
               int64_t transforms) {
    if (transforms > r.n) return false;
    for (int64_t i = 0; i < count; i++) {
        int64_t rounds = ceilDiv(transforms * (r.p - 1) / stages[i].radix, r.n);
        if (rounds * stages[i].radix > st->tempCount || !isDirectRadix(stages[i].radix)) return false;
    }
    return true;
}

// The most transforms that run together; 0 when not even one fits.
int64_t batchSize(const KernelGenState* st, const RaderStage& r, const InnerStage* stages, int64_t count) {
    for (int64_t transforms = r.B; transforms >= 1; transforms--)
        if (batchFits(st, r, stages, count, transforms)) return transforms;
    return 0;
}

}  // namespace

void emitRaderStageFFT(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                       int64_t prime) {
    RaderStage r;
    if (!beginRaderStage(st, subLength, lutOffset, baseAngle, prime, 0, &r)) return;
    long double pi = st->piValue != 0 ? st->piValue : std::strtold(kPiText, nullptr);
    InnerStage stages[kMaxInner];
    int64_t count = listInnerStages(r, pi, r.B, stages);
    int64_t size = count > 0 ? batchSize(st, r, stages, count) : 0;
    if (size == 0 || st->x0 == nullptr || st->x0Count < 2) {
        setStatus(st, kGenUnsupported);
        return;
    }
    for (int64_t first = 0; first < r.B; first += size) {
        Batch batch{first, std::min(size, r.B - first), size < r.B};
        listInnerStages(r, pi, batch.count, stages);
        for (int64_t i = 0; i < count; i++) {
            loadAndCompute(st, r, batch, stages[i]);
            storeResults(st, r, batch, stages[i]);
        }
    }
    if (size < r.B) emitRaderWorkAreaOutputs(st, r);
    emitBarrier(st);
}

}  // namespace spekt::internal
