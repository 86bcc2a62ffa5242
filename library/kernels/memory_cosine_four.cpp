/*
 * Emits kernel code that moves a type IV axis between real buffers and complex values, with the
 * parity of the length choosing the algorithm. An even length N packs two reals into each complex
 * value, so P covers N/2 positions; an odd length uses one value per real and permutes the
 * spectrum. Both entry points hand their work to a read or write helper, which finds buffer
 * elements through elementAt. The helpers share the scratch variables inoutID2, tempInt and
 * stageInvocationID, so position and stride must not live in any of them.
 */
#include "kernels/memory_cosine_four.h"

#include "kernels/cosine_four_rows.h"
#include "kernels/cosine_four_twiddles.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

bool sineKind(const KernelGenState* st) { return st->dstType != 0; }
// Counts the reals along the axis. The even paths pass half of it to the twiddle emitters, since
// they pack in pairs.
int64_t configuredLength(const KernelGenState* st) { return st->axisLengthConfig; }

// inoutID2 = inoutID + (target - P) * stride: the element `target` along
// the axis in the row of the element P at inoutID. `target` is an integer
// variable; stageInvocationID is scratch.
void elementAt(KernelGenState* st, const CodeValue* target, const CodeValue* P, const CodeValue* stride) {
    // The target is used up here, before stageInvocationID is overwritten below, so the odd paths
    // can pass stageInvocationID itself as the target.
    emitMul(st, &st->inoutID2, target, stride, nullptr);
    // Adding inoutID before subtracting P * stride keeps the intermediate index from dropping
    // below zero.
    emitAdd(st, &st->inoutID2, &st->inoutID2, &st->inoutID);
    emitMul(st, &st->stageInvocationID, P, stride, nullptr);
    emitSub(st, &st->inoutID2, &st->inoutID2, &st->stageInvocationID);
}

// inoutID2 = the element 2P (first) or N-1-2P of the row.
void evenPartner(KernelGenState* st, const CodeValue* P, const CodeValue* stride, bool mirrored) {
    // For N = 8 and P = 1 the pair is 2 and 5. Over P = 0 to 3 the first partner visits the even
    // elements and the mirrored one the odd elements, each once.
    mulImmediate(st, &st->tempInt, P, 2);
    if (mirrored) {
        CodeValue last = immediate(configuredLength(st) - 1);
        emitSub(st, &st->tempInt, &last, &st->tempInt);
    }
    elementAt(st, &st->tempInt, P, stride);
}

void evenRead(KernelGenState* st, const CodeValue* P, const CodeValue* stride, CodeValue* value) {
    // Each evenPartner call overwrites inoutID2, so the load that uses it must come before the
    // next call.
    evenPartner(st, P, stride, false);
    emitGlobalLoad(st, &value->parts[0], &st->inputs, &st->inoutID2);
    evenPartner(st, P, stride, true);
    emitGlobalLoad(st, &value->parts[1], &st->inputs, &st->inoutID2);
    if (!sineKind(st)) emitNegate(st, &value->parts[1], &value->parts[1]);
    emitCosineFourPreTwiddle(st, configuredLength(st) / 2, P);
    emitMul(st, value, value, &st->mult, &st->w);
}

void evenWrite(KernelGenState* st, const CodeValue* P, const CodeValue* stride, CodeValue* value) {
    // Works in place: the value holds the rotated and doubled result afterwards, even when it is
    // the caller's register.
    emitCosineFourPostTwiddle(st, configuredLength(st) / 2, P);
    emitMul(st, value, value, &st->mult, &st->w);
    CodeValue two = realImmediate(st, 2.0L);
    emitMul(st, value, value, &two, nullptr);
    const int first = sineKind(st) ? 1 : 0;
    evenPartner(st, P, stride, false);
    emitGlobalStore(st, &st->outputs, &st->inoutID2, &value->parts[first]);
    evenPartner(st, P, stride, true);
    emitGlobalStore(st, &st->outputs, &st->inoutID2, &value->parts[1 - first]);
}

// tempInt = 1 when the element read at t = inoutID2 is negated: t in
// [L, 3L), flipped for an odd source index (sine) in stageInvocationID.
void oddReadSign(KernelGenState* st, int64_t L) {
    CodeValue zero = immediate(0), one = immediate(1);
    emitAssign(st, &st->tempInt, &zero);
    int blocks = openRange(st, &st->inoutID2, L, 3 * L, true, true);
    emitAssign(st, &st->tempInt, &one);
    closeBlocks(st, blocks);
    // The sine transform equals the cosine transform of (-1)^n x[n] with its outputs reversed. The
    // sign is applied here and the reversal in oddWrite.
    if (!sineKind(st)) return;
    // This destroys t, so the range test above has to come first.
    modImmediate(st, &st->inoutID2, &st->stageInvocationID, 2);
    emitIfEqual(st, &st->inoutID2, &one);
    emitSub(st, &st->tempInt, &one, &st->tempInt);
    emitEnd(st);
}

void oddRead(KernelGenState* st, const CodeValue* P, const CodeValue* stride, CodeValue* value) {
    const int64_t L = configuredLength(st);
    // For L = 5 and P = 1, t = 4 + 2 = 6, which lies in [5, 15), so the cosine read negates its
    // element.
    mulImmediate(st, &st->inoutID2, P, 4);
    addImmediate(st, &st->inoutID2, &st->inoutID2, L / 2);
    emitExtensionFold(st, L, &st->stageInvocationID, &st->inoutID2);
    // The sign must be settled before elementAt, which overwrites both t and the source index;
    // tempInt survives that call.
    oddReadSign(st, L);
    elementAt(st, &st->stageInvocationID, P, stride);
    CodeValue zero = realImmediate(st, 0.0L);
    emitAssign(st, &value->parts[1], &zero);
    emitGlobalLoad(st, &value->parts[0], &st->inputs, &st->inoutID2);
    CodeValue one = immediate(1);
    emitIfEqual(st, &st->tempInt, &one);
    emitNegate(st, &value->parts[0], &value->parts[0]);
    emitEnd(st);
}

// stageInvocationID = the output k that spectrum index P feeds.
void oddOutputIndex(KernelGenState* st, const CodeValue* P, int64_t L) {
    CodeValue one = immediate(1);
    // For L = 5, P = 0 to 4 feed outputs 2, 0, 1, 3, 4, so each output is written once. As L is
    // odd, each branch leaves an even number and the shared division by 2 is exact.
    modImmediate(st, &st->tempInt, P, 2);
    emitIfEqual(st, &st->tempInt, &one);
    ifLessImmediate(st, P, (L + 1) / 2);
    placeSigned(st, &st->stageInvocationID, P, 1, -1);  // (P - 1) / 2
    emitElse(st);
    placeSigned(st, &st->stageInvocationID, P, -1, 2 * L - 1);
    emitEnd(st);
    emitElse(st);
    ifLessImmediate(st, P, (L + 1) / 2);
    placeSigned(st, &st->stageInvocationID, P, -1, L - 1);
    emitElse(st);
    placeSigned(st, &st->stageInvocationID, P, 1, L - 1);
    emitEnd(st);
    emitEnd(st);
    divImmediate(st, &st->stageInvocationID, &st->stageInvocationID, 2);
}

// value.x = sqrt 2 (+-Re +- Im) for output k = stageInvocationID: the
// imaginary part is negated in the middle half of the outputs, then by
// k mod 4: Re - Im, -Re - Im, Im - Re, Re + Im.
void oddCombine(KernelGenState* st, int64_t L, CodeValue* value) {
    CodeValue* re = &value->parts[0];
    CodeValue* im = &value->parts[1];
    const CodeValue* k = &st->stageInvocationID;
    ifGreaterEqualImmediate(st, k, (L + 1) / 4);
    // The extra 1 for L mod 4 = 1 keeps the range symmetric about the middle output: 1 to 3 for L
    // = 5, 2 to 4 for L = 7.
    ifLessImmediate(st, k, L % 4 == 1 ? 3 * L / 4 + 1 : 3 * L / 4);
    emitNegate(st, im, im);
    emitEnd(st);
    emitEnd(st);
    modImmediate(st, &st->tempInt, k, 4);
    for (int64_t r = 0; r < 4; r++) {
        CodeValue c = immediate(r);
        // tempInt stays fixed through the four tests, so exactly one applies. For L = 5 and k = 1
        // the imaginary part was already negated, giving -Re + Im.
        emitIfEqual(st, &st->tempInt, &c);
        if (r == 1 || r == 2) emitNegate(st, re, re);
        if (r >= 2) emitAdd(st, re, re, im);
        else emitSub(st, re, re, im);
        emitEnd(st);
    }
    CodeValue root = realImmediate(st, 2 * std::strtold(kSqrtHalf, nullptr));
    emitMul(st, re, re, &root, nullptr);
}

void oddWrite(KernelGenState* st, const CodeValue* P, const CodeValue* stride, CodeValue* value) {
    const int64_t L = configuredLength(st);
    oddOutputIndex(st, P, L);
    oddCombine(st, L, value);
    // Reversal has to follow oddCombine, whose signs depend on the cosine output index k.
    if (sineKind(st)) placeSigned(st, &st->stageInvocationID, &st->stageInvocationID, -1, L - 1);
    elementAt(st, &st->stageInvocationID, P, stride);
    emitGlobalStore(st, &st->outputs, &st->inoutID2, &value->parts[0]);
}

}  // namespace

void emitCosineFourRead(KernelGenState* st, const CodeValue* position, const CodeValue* axisStride,
                        CodeValue* reg, bool direct) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    if (configuredLength(st) % 2 == 0) evenRead(st, position, axisStride, value);
    else oddRead(st, position, axisStride, value);
    if (!direct) emitSharedStore(st, &st->sdataID, value);
}

void emitCosineFourWrite(KernelGenState* st, const CodeValue* position, const CodeValue* axisStride,
                         CodeValue* reg, bool direct) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    // The spectrum value must be in loc_0 before the helper runs, because the helper transforms it
    // in place.
    if (!direct) emitSharedLoad(st, value, &st->sdataID);
    if (configuredLength(st) % 2 == 0) evenWrite(st, position, axisStride, value);
    else oddWrite(st, position, axisStride, value);
}

}  // namespace spekt::internal
