#include "kernels/memory_access.h"
#include "kernels/rader_support.h"

namespace spekt::internal {


namespace {

// raderIDx2 = the transform of position L + k*n, raderIDx = its place in
// the work area (0 for X[0], q + 1 for c[q]).
void placeOf(KernelGenState* st, const RaderStage& r, int64_t k) {
    addImmediate(st, &st->raderIDx2, r.L, k * r.n);
    divImmediate(st, &st->raderIDx, &st->raderIDx2, r.B);
    modImmediate(st, &st->raderIDx2, &st->raderIDx2, r.B);
}

// sdataID = where the value of place raderIDx goes: output 0, or g^-q (its
// negative in an inverse pass) with g^-q = power table entry p - 1 - q.
void destinationOf(KernelGenState* st, const RaderStage& r) {
    CodeValue zero = immediate(0), p = immediate(r.p);
    emitOutputBase(st, r, &st->blockInvocationID, &st->stageInvocationID, &st->raderIDx2);
    emitIfEqual(st, &st->raderIDx, &zero);
    outputPosition(st, r, &st->blockInvocationID, &zero, &st->inoutID);
    emitElse(st);
    emitSub(st, &st->inoutID, &p, &st->raderIDx);
    emitRaderPower(st, r, &st->tempInt, &st->inoutID);
    if (r.inverse) emitSub(st, &st->tempInt, &p, &st->tempInt);
    outputPosition(st, r, &st->blockInvocationID, &st->tempInt, &st->inoutID);
    emitEnd(st);
}

}  // namespace

void emitRaderWorkAreaOutputs(KernelGenState* st, const RaderStage& r) {
    if (st->status != 0) return;
    int64_t count = ceilDiv(r.N, r.n);
    if (count > st->tempCount) {
        setStatus(st, kGenUnsupported);
        return;
    }
    for (int store = 0; store < 2; store++) {
        emitBarrier(st);
        if (store) useOutputLayout(st, r);
        bool enabled = openEnabledThreads(st);
        for (int64_t k = 0; k < count; k++) {
            bool guard = openWorkItem(st, r, k, r.N);
            if (store) {
                placeOf(st, r, k);
                destinationOf(st, r);
                scaleOutput(st, r, &st->temp[k]);
                emitSharedStore(st, &st->sdataID, &st->temp[k]);
            } else {
                addImmediate(st, &st->sdataID, r.L, k * r.n);
                mapToSharedLayout(st, &st->inoutID);
                emitSharedLoad(st, &st->temp[k], &st->sdataID);
            }
            if (guard) emitEnd(st);
        }
        if (enabled) emitEnd(st);
    }
}

}  // namespace spekt::internal
