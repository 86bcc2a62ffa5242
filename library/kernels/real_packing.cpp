// Complex-to-real packing (type 600): the read left the half spectrum
// X1[0 .. P-1], P = M/2 + 1, at the start of each sdata row (with packing
// X2 right behind it). Thread t builds element k = t + i*T of the full
// sequence in temp[i]: X1[k] + i*X2[k] in the first half, and from the
// mirrored element m = M - k, conj(X1[m]) + i*conj(X2[m]) in the second.
#include "kernels/real_steps.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/stage_layout.h"

namespace spekt::internal {


namespace {

struct RowShape {
    bool strided;     // positions sharedStride apart, rows side by side
    CodeValue* t;     // thread index along the transform
    CodeValue* o;     // row of the thread
    int64_t T;        // threads along the transform
    int64_t rows;     // rows of the group
    int64_t M, P;     // the real length and its half spectrum's
    int64_t L;        // elements the stages take: M, or the padded length after a prefix limit
    bool paired;      // the row carries X2 behind X1
};

RowShape rowShape(KernelGenState* st) {
    RowShape r{};
    r.strided = st->stridedAxis != 0;
    r.t = r.strided ? &st->localId[1] : &st->localId[0];
    r.o = r.strided ? &st->localId[0] : &st->localId[1];
    r.T = r.strided ? groupY(st) : groupX(st);
    r.rows = r.strided ? groupX(st) : groupY(st);
    r.L = lengthOf(st);
    // With a read limit (Bluestein's padding) the real sequence is the prefix.
    r.M = st->zeroPadLimitInput ? st->zeroPadReadLimit[st->axisId] : r.L;
    r.P = r.M / 2 + 1;
    r.paired = st->r2cPackingHere != 0;
    return r;
}

// sdataID = the sdata index of row element `plus + t` (sign 1) or
// `plus - t` (sign -1) of the thread's row.
void rowElement(KernelGenState* st, const RowShape& r, int64_t plus, int sign) {
    if (sign > 0) {
        addImmediate(st, &st->sdataID, r.t, plus);
    } else {
        CodeValue base = immediate(plus);
        emitSub(st, &st->sdataID, &base, r.t);
    }
    if (r.strided) {
        emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, r.o);
    } else if (r.rows > 1) {
        emitMul(st, &st->tempInt, r.o, &st->sharedStride, nullptr);
        emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
    }
}

// temp = X1[k] (+ i*X2[k]) for k = t + iT.
void firstHalf(KernelGenState* st, const RowShape& r, int64_t i, CodeValue* reg) {
    rowElement(st, r, i * r.T, 1);
    emitSharedLoad(st, reg, &st->sdataID);
    if (!r.paired) return;
    rowElement(st, r, i * r.T + r.P, 1);
    emitSharedLoad(st, &st->loc_0, &st->sdataID);
    emitAddTimesI(st, reg, reg, &st->loc_0, &st->w);
}

// temp = conj(X1[m] - i*X2[m]) = conj(X1[m]) + i*conj(X2[m]), m = M - k.
void secondHalf(KernelGenState* st, const RowShape& r, int64_t i, CodeValue* reg) {
    int64_t C = r.M - i * r.T;
    rowElement(st, r, C, -1);
    emitSharedLoad(st, reg, &st->sdataID);
    if (r.paired) {
        rowElement(st, r, C + r.P, -1);
        emitSharedLoad(st, &st->loc_0, &st->sdataID);
        emitSubTimesI(st, reg, reg, &st->loc_0, &st->w);
    }
    emitConjugate(st, reg, reg);
}

// One pass. Elements k >= M of the last pass do not exist: their mirror
// M - k would lie before the row (a negative index for k > M), so the
// loads of the whole pass are guarded, not only the stores.
void packPass(KernelGenState* st, const RowShape& r, int64_t i) {
    CodeValue* reg = &st->temp[i];
    int64_t first = i * r.T;
    bool partial = first + r.T > r.M;
    if (partial) ifLessImmediate(st, r.t, r.M - first);
    if (first + r.T <= r.P) {
        firstHalf(st, r, i, reg);
    } else if (first >= r.P) {
        secondHalf(st, r, i, reg);
    } else {
        ifLessImmediate(st, r.t, r.P - first);
        firstHalf(st, r, i, reg);
        emitElse(st);
        secondHalf(st, r, i, reg);
        emitEnd(st);
    }
    if (partial) emitEnd(st);
}

// The registers can feed the first stage when every thread holds exactly
// the elements t + iT the stage takes from it.
bool registersFeedFirstStage(KernelGenState* st, const RowShape& r) {
    if (r.M == 1 || r.M != r.L || st->stageCount == 0 || st->stageRader[0] != 0) return false;
    StageShape s = stageShape(st, st->stageRadix[0]);
    return r.M % r.T == 0 && r.T == s.T;
}

// Elements from M to L (padding) were never loaded and keep the zero the
// registers were declared with; they overwrite what the read left there.
void storeBack(KernelGenState* st, const RowShape& r) {
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    int64_t passes = ceilDiv(r.L, r.T);
    for (int64_t i = 0; i < passes; i++) {
        int64_t first = i * r.T;
        bool partial = first + r.T > r.L;
        if (partial) ifLessImmediate(st, r.t, r.L - first);
        rowElement(st, r, first, 1);
        emitSharedStore(st, &st->sdataID, &st->temp[i]);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

}  // namespace

void emitComplexToRealPacking(KernelGenState* st, int type) {
    (void)type;
    if (st->status != 0) return;
    RowShape r = rowShape(st);
    int64_t passes = ceilDiv(r.M, r.T);
    if (!elementsFitRegisters(st, 1, ceilDiv(r.L, r.T))) return;
    // In place the real rows overlay the half spectra, and a work-item's
    // write lands where another one read: the fence orders the global reads
    // of the whole group before any write.
    emitGlobalBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t i = 0; i < passes; i++) packPass(st, r, i);
    if (enabled) emitEnd(st);
    st->directInput = registersFeedFirstStage(st, r) ? 1 : 0;
    if (!st->directInput) storeBack(st, r);
}

}  // namespace spekt::internal
