// Rader stage by direct multiplication (method 1). With H = (p-1)/2 and
// g^H = -1, b[k + H] is the conjugate of b[k], so with
//   U[t] = a[t] + a[t+H],  V[t] = a[t] - a[t+H]   (t < H)
// the convolution needs H terms per output pair:
//   P = sum_t U[t] * rho[q-t],  Q = sum_t V[t] * kappa[q-t]
//   c[q] = P + iQ,  c[q+H] = P - iQ
// where rho[e] = Re b[e mod H] and kappa[e] = +Im b[e] for e >= 0,
// -Im b[e+H] for e < 0 (e from -(H-1) to H-1). The kernel region of sdata
// holds (rho, kappa)[e] at e + H - 1, so every term reads it at the
// thread's base minus the term's constant.
//
// h = H + 1 threads serve one transform: thread 0 sums X[0], thread q + 1
// the pair q, q + H. The B transforms run in passes of n / h; each pass
// keeps its two results in temp registers 2*pass and 2*pass + 1 until all
// passes have read their inputs.
#include "kernels/rader_stage.h"

#include <algorithm>

#include "kernels/memory_access.h"
#include "kernels/rader_support.h"

namespace spekt::internal {


namespace {

struct Split {
    int64_t h, H;
    int64_t perPass;  // transforms per pass, n / h
    int64_t passes;
    int64_t region;   // first sdata index of the kernel region
};

CodeValue* first(KernelGenState* st, int64_t pass) { return &st->temp[2 * pass]; }
CodeValue* second(KernelGenState* st, int64_t pass) { return &st->temp[2 * pass + 1]; }

// One half of the kernel region: entries b[k] for k in [from, from + count)
// go to region + k + shift, the imaginary part negated where `negate`.
void copyKernelHalf(KernelGenState* st, const RaderStage& r, const Split& s, int64_t from, int64_t count,
                    int64_t shift, bool negate) {
    int64_t threads = groupX(st) * groupY(st);
    for (int64_t round = 0; round * threads < count; round++) {
        bool partial = (round + 1) * threads > count;
        if (partial) ifLessImmediate(st, &st->combinedID, count - round * threads);
        addImmediate(st, &st->inoutID, &st->combinedID, from + round * threads);
        addImmediate(st, &st->sdataID, &st->inoutID, s.region + shift);
        emitRaderKernelEntry(st, r, &st->w, &st->inoutID);
        if (negate) emitConjugate(st, &st->w, &st->w);
        emitSharedStore(st, &st->sdataID, &st->w);
        if (partial) emitEnd(st);
    }
}

// The whole work-group fills the kernel region (the inverse pass uses the
// conjugate kernel).
void copyKernel(KernelGenState* st, const RaderStage& r, const Split& s) {
    mulImmediate(st, &st->combinedID, &st->localId[1], groupX(st));
    emitAdd(st, &st->combinedID, &st->combinedID, &st->localId[0]);
    copyKernelHalf(st, r, s, 0, s.H, s.H - 1, r.inverse);
    copyKernelHalf(st, r, s, 1, s.H - 1, -1, !r.inverse);
}

// raderIDx = role within the transform; raderIDx2 = the transform. Opens
// the guard of the pass's active threads and returns whether it did.
bool openPass(KernelGenState* st, const RaderStage& r, const Split& s, int64_t pass) {
    modImmediate(st, &st->raderIDx, r.L, s.h);
    divImmediate(st, &st->raderIDx2, r.L, s.h);
    int64_t active = std::min(s.perPass, r.B - pass * s.perPass);
    bool guard = active * s.h < r.n;
    if (guard) ifLessImmediate(st, &st->raderIDx2, active);
    addImmediate(st, &st->raderIDx2, &st->raderIDx2, pass * s.perPass);
    return guard;
}

void closePass(KernelGenState* st, bool guard, bool enabled) {
    if (guard) emitEnd(st);
    if (enabled) emitEnd(st);
}

// Thread t + 1 loads a[t] = x[g^t] and a[t+H] = x[p - g^t], twiddled.
void loadPair(KernelGenState* st, const RaderStage& r, const Split&, int64_t pass) {
    CodeValue zero = immediate(0), p = immediate(r.p), one = immediate(1);
    emitIfGreater(st, &st->raderIDx, &zero);
    if (r.S > 1) modImmediate(st, &st->blockInvocationID, &st->raderIDx2, r.S);
    emitSub(st, &st->inoutID, &st->raderIDx, &one);
    emitRaderPower(st, r, &st->tempInt, &st->inoutID);
    CodeValue* halves[2] = {first(st, pass), second(st, pass)};
    for (CodeValue* value : halves) {
        elementPosition(st, r, &st->tempInt, &st->raderIDx2, &st->combinedID);
        emitSharedLoad(st, value, &st->sdataID);
        applyStageTwiddle(st, r, value, &st->blockInvocationID, &st->tempInt);
        if (value == halves[0]) emitSub(st, &st->tempInt, &p, &st->tempInt);
    }
    emitEnd(st);
}

// U[t] at (t+1)*B + b and V[t] at (t+1+H)*B + b.
void storeSumAndDifference(KernelGenState* st, const RaderStage& r, const Split& s, int64_t pass) {
    CodeValue zero = immediate(0);
    emitIfGreater(st, &st->raderIDx, &zero);
    emitSub(st, &st->w, first(st, pass), second(st, pass));
    emitAdd(st, first(st, pass), first(st, pass), second(st, pass));
    elementPosition(st, r, &st->raderIDx, &st->raderIDx2, &st->combinedID);
    emitSharedStore(st, &st->sdataID, first(st, pass));
    mulImmediate(st, &st->tempInt, &st->raderIDx, r.B);
    addImmediate(st, &st->tempInt, &st->tempInt, s.H * r.B);
    emitAdd(st, &st->sdataID, &st->tempInt, &st->raderIDx2);
    mapToSharedLayout(st, &st->combinedID);
    emitSharedStore(st, &st->sdataID, &st->w);
    emitEnd(st);
}

// w = sdata at element j of the thread's transform.
void loadElement(KernelGenState* st, const RaderStage& r, int64_t j) {
    CodeValue at = immediate(j);
    elementPosition(st, r, &at, &st->raderIDx2, &st->combinedID);
    emitSharedLoad(st, &st->w, &st->sdataID);
}

// Thread 0: X[0] = x[0] + sum U[t].
void sumForZero(KernelGenState* st, const RaderStage& r, const Split& s, int64_t pass) {
    loadElement(st, r, 0);
    emitAssign(st, first(st, pass), &st->w);
    for (int64_t t = 0; t < s.H; t++) {
        loadElement(st, r, t + 1);
        emitAdd(st, first(st, pass), first(st, pass), &st->w);
    }
}

// Thread q + 1: the pair c[q] + x[0], c[q+H] + x[0].
void convolvePair(KernelGenState* st, const RaderStage& r, const Split& s, int64_t pass) {
    CodeValue* P = first(st, pass);
    CodeValue* Q = second(st, pass);
    CodeValue* kernel = &st->x0[0];
    zeroInitialize(st, P);
    zeroInitialize(st, Q);
    for (int64_t t = 0; t < s.H; t++) {
        addImmediate(st, &st->inoutID, &st->raderIDx, s.region + s.H - 2 - t);
        emitSharedLoad(st, kernel, &st->inoutID);
        loadElement(st, r, t + 1);
        for (int part = 0; part < 2; part++)
            emitFma(st, &P->parts[part], &st->w.parts[part], &kernel->parts[0], &P->parts[part]);
        loadElement(st, r, t + 1 + s.H);
        for (int part = 0; part < 2; part++)
            emitFma(st, &Q->parts[part], &st->w.parts[part], &kernel->parts[1], &Q->parts[part]);
    }
    loadElement(st, r, 0);
    emitAdd(st, P, P, &st->w);
    emitAssign(st, &st->w, P);
    emitAddTimesI(st, P, &st->w, Q, &st->loc_0);
    emitSubTimesI(st, Q, &st->w, Q, &st->loc_0);
}

void convolve(KernelGenState* st, const RaderStage& r, const Split& s, int64_t pass) {
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->raderIDx, &zero);
    sumForZero(st, r, s, pass);
    emitElse(st);
    convolvePair(st, r, s, pass);
    emitEnd(st);
}

// X[0] at the transform's base, the pair at g^-q and p - g^-q (power
// table entry p - 1 - q = p - raderIDx).
void storeOutputs(KernelGenState* st, const RaderStage& r, int64_t pass) {
    CodeValue zero = immediate(0), p = immediate(r.p);
    emitOutputBase(st, r, &st->blockInvocationID, &st->stageInvocationID, &st->raderIDx2);
    emitIfEqual(st, &st->raderIDx, &zero);
    outputPosition(st, r, &st->blockInvocationID, &zero, &st->inoutID);
    scaleOutput(st, r, first(st, pass));
    emitSharedStore(st, &st->sdataID, first(st, pass));
    emitElse(st);
    emitSub(st, &st->inoutID, &p, &st->raderIDx);
    emitRaderPower(st, r, &st->tempInt, &st->inoutID);
    CodeValue* values[2] = {first(st, pass), second(st, pass)};
    for (CodeValue* value : values) {
        outputPosition(st, r, &st->blockInvocationID, &st->tempInt, &st->inoutID);
        scaleOutput(st, r, value);
        emitSharedStore(st, &st->sdataID, value);
        if (value == values[0]) emitSub(st, &st->tempInt, &p, &st->tempInt);
    }
    emitEnd(st);
}

bool splitStage(KernelGenState* st, const RaderStage& r, Split* s) {
    s->h = (r.p + 1) / 2;
    s->H = (r.p - 1) / 2;
    s->perPass = r.n / s->h;
    if (s->perPass < 1) return false;
    s->passes = ceilDiv(r.B, s->perPass);
    s->region = st->sharedElements - st->raderMultiplicationLength.intValue;
    return 2 * s->passes <= st->tempCount && st->x0 != nullptr && st->x0Count >= 1 &&
           st->raderMultiplicationLength.intValue >= r.p - 2 && s->region >= 0;
}

}  // namespace

void emitRaderStageMultiply(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                            int64_t prime) {
    RaderStage r;
    if (!beginRaderStage(st, subLength, lutOffset, baseAngle, prime, 1, &r)) return;
    Split s;
    if (!splitStage(st, r, &s)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    emitBarrier(st);
    copyKernel(st, r, s);
    // Phase by phase for every pass: inputs, then U and V, then the sums.
    using Phase = void (*)(KernelGenState*, const RaderStage&, const Split&, int64_t);
    const Phase phases[] = {loadPair, storeSumAndDifference, convolve};
    for (int64_t pass = 0; pass < s.passes; pass++) {
        for (Phase phase : phases) {
            emitBarrier(st);
            bool enabled = openEnabledThreads(st);
            bool guard = openPass(st, r, s, pass);
            phase(st, r, s, pass);
            closePass(st, guard, enabled);
        }
    }
    emitBarrier(st);
    useOutputLayout(st, r);
    for (int64_t pass = 0; pass < s.passes; pass++) {
        bool enabled = openEnabledThreads(st);
        bool guard = openPass(st, r, s, pass);
        storeOutputs(st, r, pass);
        closePass(st, guard, enabled);
    }
    emitBarrier(st);
}

}  // namespace spekt::internal
