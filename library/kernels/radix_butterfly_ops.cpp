/*
 * Emits the arithmetic statements the radix butterflies share, and takes the sign of twiddles and
 * of signed i rotations from b.inverse. fetchTwiddle leaves the stage twiddle in w, from a
 * constant, a table or a sine and cosine, and twiddleLoop or the caller then multiplies registers
 * by it. Complex products hand loc_0 to the emitter as scratch. renameOutputs has to come last,
 * because it passes the view on to permuteRegisters without updating b.view.
 */
#include "kernels/radix_butterfly_ops.h"

#include <cmath>
#include <cstdlib>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "kernels/memory_access.h"
#include "core/numeric_constants.h"

namespace spekt::internal {


namespace {

constexpr int32_t kIndexImmediate = 31;

// Relies on the complex immediate type code following directly after the real one.
int32_t complexImmediate(const Butterfly& b) { return immediateRealType(b.st) + 1; }

// index = base + block*subLength (an integer immediate added to a variable).
CodeValue* blockIndex(Butterfly& b, CodeValue* index, const CodeValue* base, int64_t block) {
    // A table block spans subLength entries: with subLength 4, block 2 starts 8 entries past base.
    CodeValue offset{};
    setIntConstant(&offset, block * b.subLength, kIndexImmediate);
    emitAdd(b.st, index, base, &offset);
    return index;
}

}  // namespace

CodeValue realText(Butterfly& b, const char* decimal) {
    CodeValue v{};
    setRealConstantText(b.st, &v, immediateRealType(b.st), decimal);
    return v;
}

CodeValue realNumber(Butterfly& b, double value) {
    CodeValue v{};
    setRealConstant(b.st, &v, immediateRealType(b.st), value);
    return v;
}

// Besides w this may overwrite sdataID or inoutID (table) or loc_0x (computed angle), so keep no
// live value there across a fetch.
void fetchTwiddle(Butterfly& b, double factor, int64_t block) {
    KernelGenState* st = b.st;
    // In the first stage each twiddle is 1, so neither the angle nor a table index is read.
    if (b.subLength == 1) {
        assignImmediate(b, tw(b), highLowFromDecimal(kOneText), highLowFromDecimal(kZeroText));
        return;
    }
    if (st->useTwiddleLUT) {
        const bool shared = st->sharedLUT != 0;
        CodeValue* base = shared ? &st->stageInvocationID : &st->LUTId;
        // Block 0 starts at the base itself and needs no addition. Other blocks are computed into
        // a separate variable, which leaves the base intact for the next fetch.
        CodeValue* index = block == 0 ? base
                                      : blockIndex(b, shared ? &st->sdataID : &st->inoutID, base, block);
        if (shared) emitSharedLoad(st, tw(b), index);
        else emitGlobalLoad(st, tw(b), &st->twiddleLUT, index);
        // The table holds the factors of the positive angle.
        if (!b.inverse) emitConjugate(st, tw(b), tw(b));
        return;
    }
    if (factor == 1.0) {
        emitSinCos(st, tw(b), &st->angle);
        return;
    }
    // The scaled angle goes to loc_0x and not back into angle, which later fetches of the same
    // butterfly scale again.
    CodeValue f = realNumber(b, factor);
    emitMul(st, &st->loc_0x, &st->angle, &f, nullptr);
    releaseValue(&f);
    emitSinCos(st, tw(b), &st->loc_0x);
}

// For radix 5, j = 4 uses factor 8/5 from block 0 and j = 1 uses 2/5 from block 3. Input 0 has
// twiddle 1 and is skipped, so with intoLoc the caller must load loc_0 itself if it needs it.
void twiddleLoop(Butterfly& b, bool intoLoc) {
    const double two = std::strtod(kTwoText, nullptr);
    for (int64_t j = b.radix - 1; j >= 1; j--) {
        fetchTwiddle(b, (two * static_cast<double>(j)) / static_cast<double>(b.radix), b.radix - 1 - j);
        mul(b, intoLoc ? loc(b, j) : reg(b, j), reg(b, j), tw(b));
    }
}

void mul(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y) {
    emitMul(b.st, a, x, y, &b.st->loc_0);
}

void mulReal(Butterfly& b, CodeValue* a, const CodeValue* x, const char* decimal) {
    CodeValue c = realText(b, decimal);
    emitMul(b.st, a, x, &c, &b.st->loc_0);
    releaseValue(&c);
}

void fmaReal(Butterfly& b, CodeValue* a, const CodeValue* x, const char* decimal, const CodeValue* y) {
    CodeValue c = realText(b, decimal);
    emitFma(b.st, a, x, &c, y);
    releaseValue(&c);
}

void mulImmediate(Butterfly& b, CodeValue* a, const CodeValue* x, HighLow c, HighLow s) {
    CodeValue t{};
    setComplexConstantPair(b.st, &t, complexImmediate(b), c, s);
    emitMul(b.st, a, x, &t, &b.st->loc_0);
    releaseValue(&t);
}

void assignImmediate(Butterfly& b, CodeValue* a, HighLow c, HighLow s) {
    CodeValue t{};
    setComplexConstantPair(b.st, &t, complexImmediate(b), c, s);
    emitAssign(b.st, a, &t);
    releaseValue(&t);
}

void assignHostTwiddle(Butterfly& b, int64_t exponent) {
    // With radix 12 and exponent 2 the angle is pi/6, so a forward butterfly gets about (0.866,
    // -0.5).
    const CosSin t = cosSinPiRatio(exponent, b.radix);
    assignImmediate(b, tw(b), t.cos, b.inverse ? t.sin : negated(t.sin));
}

void addTimesI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y) {
    emitAddTimesI(b.st, a, x, y, &b.st->loc_0);
}

void subTimesI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y) {
    emitSubTimesI(b.st, a, x, y, &b.st->loc_0);
}

void addSignedI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y) {
    if (b.inverse) addTimesI(b, a, x, y);
    else subTimesI(b, a, x, y);
}

void subSignedI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y) {
    if (b.inverse) subTimesI(b, a, x, y);
    else addTimesI(b, a, x, y);
}

void timesSignedI(Butterfly& b, CodeValue* v, CodeValue* u) {
    if (b.inverse) {
        emitNegate(b.st, xPart(v), yPart(u));  // v.x = -u.y
        emitAssign(b.st, yPart(v), xPart(u));  // v.y = u.x
    } else {
        emitAssign(b.st, xPart(v), yPart(u));  // v.x = u.y
        emitNegate(b.st, yPart(v), xPart(u));  // v.y = -u.x
    }
}

void rotateTwiddle(Butterfly& b) {
    CodeValue* w = tw(b);
    CodeValue* keep = &b.st->loc_0x;
    // The next assignment destroys w.x, so its old value is kept first: (c, s) becomes (-s, c)
    // inverse and (s, -c) forward.
    emitAssign(b.st, keep, xPart(w));
    if (b.inverse) {
        emitNegate(b.st, xPart(w), yPart(w));
        emitAssign(b.st, yPart(w), keep);
    } else {
        emitAssign(b.st, xPart(w), yPart(w));
        emitNegate(b.st, yPart(w), keep);
    }
}

void pair(Butterfly& b, int64_t p, int64_t q, const CodeValue* t) {
    CodeValue* l0 = loc(b, 0);
    mul(b, l0, reg(b, q), t);
    // r[q] is written first because both results need the old r[p]: with r[p] = 3 and loc_0 = 1
    // they become 2 and 4.
    emitSub(b.st, reg(b, q), reg(b, p), l0);
    emitAdd(b.st, reg(b, p), reg(b, p), l0);
}

void renameOutputs(Butterfly& b, const int64_t* order) {
    int64_t permutation[kMaxButterflyRadix];
    // Going through the view keeps earlier renamings: with an identity view and order {0, 2, 1,
    // 3}, output 1 takes the name of register 2.
    for (int64_t k = 0; k < b.radix; k++) permutation[k] = b.view[order[k]];
    permuteRegisters(b.st, permutation, b.radix, b.registers);
}

}  // namespace spekt::internal
