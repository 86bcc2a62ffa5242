// Prime radices 7, 11 and 13 in Rader form, and radix 14 (two seven-point
// Rader forms joined by a radix-2 combination). The Rader form permutes the
// inputs by powers of a primitive root, so the h = (p-1)/2 cosines and sines
// of the prime act as one cyclic convolution on real parts.
#include <cstdlib>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/numeric_constants.h"
#include "kernels/radix_butterfly_ops.h"

namespace spekt::internal {


namespace {

// Half of 13 - 1, the largest prime in kForms; it sizes the coefficient arrays of raderFormCore,
// so a larger prime needs a larger value.
constexpr int64_t kMaxHalf = 6;

struct RaderForm {
    int64_t prime;
    const int64_t* inputOrder;
    const int64_t* outputOrder;
    const char* const* cosines;
    // The core reads the opposite direction's table as the negated sines, so the two tables must
    // be negatives of each other, entry by entry.
    const char* const* sinesInverse;
    const char* const* sinesForward;
};

// After the leading 0, input orders list successive powers of a primitive root: 3 modulo 7 gives
// 1, 3, 2, 6, 4, 5, while 11 and 13 use 2.
constexpr int64_t kIn7[] = {0, 1, 3, 2, 6, 4, 5};
// Entry k is the position that holds output k. Positions 1 to 6 hold outputs 1, 5, 4, 6, 2, 3, the
// powers of 5, which is the inverse of 3 modulo 7; hence output 2 is at position 5.
constexpr int64_t kOut7[] = {0, 1, 5, 6, 3, 2, 4};
constexpr int64_t kIn11[] = {0, 1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
constexpr int64_t kOut11[] = {0, 1, 10, 3, 9, 7, 2, 4, 8, 5, 6};
constexpr int64_t kIn13[] = {0, 1, 2, 4, 8, 3, 6, 12, 11, 9, 5, 10, 7};
constexpr int64_t kOut13[] = {0, 1, 12, 9, 11, 4, 8, 2, 10, 5, 3, 6, 7};

constexpr RaderForm kForms[] = {
    {7, kIn7, kOut7, kRader7Cos, kRader7SinInverse, kRader7SinForward},
    {11, kIn11, kOut11, kRader11Cos, kRader11SinInverse, kRader11SinForward},
    {13, kIn13, kOut13, kRader13Cos, kRader13SinInverse, kRader13SinForward},
};

// Only 7, 11 and 13 have a form. The order getters and the core use the result directly, so they
// must be called with one of these primes.
const RaderForm* formOf(int64_t prime) {
    for (const RaderForm& f : kForms)
        if (f.prime == prime) return &f;
    return nullptr;
}

// part = fma(x, c, part) on one real part.
void accumulate(KernelGenState* st, CodeValue* part, CodeValue* x, const CodeValue* c) {
    emitFma(st, part, x, c, part);
}

}  // namespace

const int64_t* raderInputOrder(int64_t prime) { return formOf(prime)->inputOrder; }
const int64_t* raderOutputOrder(int64_t prime) { return formOf(prime)->outputOrder; }

// Splits the inputs into sums and differences of mirrored pairs, convolves these with cosines and
// sines on real parts, and recombines them into mirrored outputs. It overwrites loc_1 to
// loc_{p-1}, while loc_0 keeps input 0.
void raderFormCore(Butterfly& b, int64_t prime, int64_t* at) {
    KernelGenState* st = b.st;
    const RaderForm* form = formOf(prime);
    const int64_t h = (prime - 1) / 2;
    // C: the cosines twice; S: the sines of the direction, then their negations.
    CodeValue c[2 * kMaxHalf]{};
    CodeValue s[2 * kMaxHalf]{};
    const char* const* sines = b.inverse ? form->sinesInverse : form->sinesForward;
    const char* const* negatedSines = b.inverse ? form->sinesForward : form->sinesInverse;
    for (int64_t m = 0; m < h; m++) {
        c[m] = realText(b, form->cosines[m]);
        c[m + h] = c[m];  // shares c[m]'s parts: released once, below
        s[m] = realText(b, sines[m]);
        // Moving h steps along the powers negates the residue, which keeps the cosine and flips
        // the sine; the upper half of s therefore holds the negated sines.
        s[m + h] = realText(b, negatedSines[m]);
    }
    CodeValue* r0 = reg(b, at[0]);
    for (int64_t k = 0; k < h; k++) {
        // Loc 1+k and 1+h+k hold inputs whose indices add up to the prime: 1 and 6, 3 and 4, 2 and
        // 5 for 7. lo receives (sum x, difference y) and hi (difference x, sum y), grouping the
        // parts as the convolution reads them.
        CodeValue* a = loc(b, 1 + k);
        CodeValue* d = loc(b, 1 + h + k);
        CodeValue* lo = reg(b, at[1 + k]);
        CodeValue* hi = reg(b, at[1 + h + k]);
        emitSub(st, xPart(hi), xPart(a), xPart(d));
        emitAdd(st, xPart(lo), xPart(a), xPart(d));
        emitAdd(st, yPart(hi), yPart(a), yPart(d));
        emitSub(st, yPart(lo), yPart(a), yPart(d));
    }
    for (int64_t k = 0; k < h; k++) {
        // Output 0 is input 0 plus all pair sums, whose x parts sit in lo and y parts in hi.
        emitAdd(st, xPart(r0), xPart(r0), xPart(reg(b, at[1 + k])));
        emitAdd(st, yPart(r0), yPart(r0), yPart(reg(b, at[1 + h + k])));
    }
    CodeValue zero = realText(b, kZeroText);
    // The pairs are now in registers, so these locs are free to accumulate. Cosine sums start from
    // input 0 in loc_0, since r0 already holds output 0.
    for (int64_t k = 1; k <= h; k++) emitAssign(st, loc(b, k), loc(b, 0));
    for (int64_t k = h + 1; k <= 2 * h; k++) {
        emitAssign(st, xPart(loc(b, k)), &zero);
        emitAssign(st, yPart(loc(b, k)), &zero);
    }
    for (int64_t q = 0; q < h; q++) {
        CodeValue* lo = reg(b, at[1 + q]);
        CodeValue* hi = reg(b, at[1 + h + q]);
        for (int64_t a = 0; a < h; a++) {
            // Adding 2h keeps the operand of % from going negative. For h = 3, a = 0 and q = 2
            // give m = 4, which selects cosine 1 and negated sine 1.
            const int64_t m = (a - q + 2 * h) % (2 * h);
            CodeValue* sum = loc(b, 1 + a);
            CodeValue* diff = loc(b, 1 + h + a);
            accumulate(st, xPart(sum), xPart(lo), &c[m]);
            accumulate(st, yPart(sum), yPart(hi), &c[m]);
            accumulate(st, xPart(diff), yPart(lo), &s[m]);
            accumulate(st, yPart(diff), xPart(hi), &s[m]);
        }
    }
    for (int64_t k = 0; k < h; k++) {
        CodeValue* lo = reg(b, at[1 + k]);
        // Lo and hi become mirrored outputs that differ only in the sign of the sine part; for
        // prime 7, positions 1 and 4 hold outputs 1 and 6.
        emitSub(st, xPart(lo), xPart(loc(b, 1 + k)), xPart(loc(b, 1 + h + k)));
        emitAdd(st, yPart(lo), yPart(loc(b, 1 + k)), yPart(loc(b, 1 + h + k)));
    }
    for (int64_t k = 0; k < h; k++) {
        CodeValue* hi = reg(b, at[1 + h + k]);
        emitAdd(st, xPart(hi), xPart(loc(b, 1 + k)), xPart(loc(b, 1 + h + k)));
        emitSub(st, yPart(hi), yPart(loc(b, 1 + k)), yPart(loc(b, 1 + h + k)));
    }
    releaseValue(&zero);
    for (int64_t m = 0; m < h; m++) releaseValue(&c[m]);
    // Both halves of s were read separately, so all 2h entries are released, unlike the shared
    // cosines.
    for (int64_t m = 0; m < 2 * h; m++) releaseValue(&s[m]);
}

static void raderFormButterfly(Butterfly& b) {
    twiddleLoop(b, true);
    // Loaded after the loop, whose products use loc_0 as scratch.
    emitAssign(b.st, loc(b, 0), reg(b, 0));
    // The loc names stay permuted; later butterflies see the new names.
    permuteRegisters(b.st, raderInputOrder(b.radix), b.radix);
    int64_t at[13];
    for (int64_t k = 0; k < b.radix; k++) at[k] = k;
    raderFormCore(b, b.radix, at);
    renameOutputs(b, raderOutputOrder(b.radix));
}

void butterfly7(Butterfly& b) { raderFormButterfly(b); }
void butterfly11(Butterfly& b) { raderFormButterfly(b); }
void butterfly13(Butterfly& b) { raderFormButterfly(b); }

// Runs seven-point cores on the even and the odd inputs, then joins them: output g is the sum and
// output g + 7 the difference of position 2g and the twiddled position 2g + 1.
void butterfly14(Butterfly& b) {
    static const int64_t order[14] = {0, 2, 4, 6, 8, 10, 12, 1, 3, 5, 7, 9, 11, 13};
    KernelGenState* st = b.st;
    const int64_t* in = raderInputOrder(7);
    const int64_t* out = raderOutputOrder(7);
    twiddleLoop(b, false);
    for (int64_t i = 0; i < 2; i++) {
        // The subset i, i+2, ..., i+12 taken in the Rader input order.
        int64_t at[7];
        // For i = 1 this gives positions 1, 3, 7, 5, 13, 9, 11.
        for (int64_t k = 0; k < 7; k++) at[k] = i + 2 * in[k];
        for (int64_t k = 0; k < 7; k++) emitAssign(st, loc(b, k), reg(b, at[k]));
        raderFormCore(b, 7, at);
        int64_t names[7];
        // The names are collected before any are stored, because writing the view in place would
        // lose entries still to be read. Afterwards position i + 2k holds output k of subset i.
        for (int64_t k = 0; k < 7; k++) names[k] = b.view[at[out[k]]];
        for (int64_t k = 0; k < 7; k++) b.view[i + 2 * k] = names[k];
    }
    for (int64_t g = 0; g < 7; g++) {
        if (g > 0) {
            // The angle is 2g*pi/14, so g = 3 turns by 3*pi/7; g = 0 needs no product.
            assignHostTwiddle(b, 2 * g);
            mul(b, loc(b, 0), reg(b, 2 * g + 1), tw(b));
        } else {
            emitAssign(st, loc(b, 0), reg(b, 1));
        }
        emitSub(st, reg(b, 2 * g + 1), reg(b, 2 * g), loc(b, 0));
        emitAdd(st, reg(b, 2 * g), reg(b, 2 * g), loc(b, 0));
    }
    renameOutputs(b, order);
}

}  // namespace spekt::internal
