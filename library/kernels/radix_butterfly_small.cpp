// Radices 2, 3, 4, 5 and 6, and the three- and five-point cores that the
// composite radices reuse.
#include "codegen/emitters.h"
#include "core/numeric_constants.h"
#include "kernels/radix_butterfly_ops.h"

#include <cstdlib>

namespace spekt::internal {


namespace {

double literal(const char* decimal) { return std::strtod(decimal, nullptr); }

}  // namespace

// x0 is read from its register in both modes, while x1 and x2 are reused for the sum and
// difference once their inputs are in loc_1 and loc_2. The outputs end in at[] order.
void radix3Core(Butterfly& b, const int64_t* at, bool withLoads) {
    KernelGenState* st = b.st;
    CodeValue* x0 = reg(b, at[0]);
    CodeValue* x1 = reg(b, at[1]);
    CodeValue* x2 = reg(b, at[2]);
    if (withLoads) {
        emitAssign(st, loc(b, 0), x0);
        emitAssign(st, loc(b, 1), x1);
        emitAssign(st, loc(b, 2), x2);
    }
    emitAdd(st, x1, loc(b, 1), loc(b, 2));
    emitSub(st, x2, loc(b, 1), loc(b, 2));
    // Output 0 waits in loc_0 because the fma below still needs the old x0.
    emitAdd(st, loc(b, 0), x0, x1);
    fmaReal(b, loc(b, 1), x1, kRadix3Cos, x0);  // x0 - (x1 + x2)/2
    mulReal(b, loc(b, 2), x2, kRadix3Sin);
    emitAssign(st, x0, loc(b, 0));
    subSignedI(b, x1, loc(b, 1), loc(b, 2));
    addSignedI(b, x2, loc(b, 1), loc(b, 2));
}

// Sums and differences of the mirrored inputs 1, 4 and 2, 3 go into x1 to x4, which frees l1 to l4
// for the partial results. x0 itself must already be in its register.
void radix5Core(Butterfly& b, const int64_t* at) {
    KernelGenState* st = b.st;
    CodeValue* x0 = reg(b, at[0]);
    CodeValue* x1 = reg(b, at[1]);
    CodeValue* x2 = reg(b, at[2]);
    CodeValue* x3 = reg(b, at[3]);
    CodeValue* x4 = reg(b, at[4]);
    CodeValue* l0 = loc(b, 0);
    CodeValue* l1 = loc(b, 1);
    CodeValue* l2 = loc(b, 2);
    CodeValue* l3 = loc(b, 3);
    CodeValue* l4 = loc(b, 4);
    emitAdd(st, x1, l1, l4);
    emitAdd(st, x2, l2, l3);
    emitSub(st, x3, l2, l3);
    emitSub(st, x4, l1, l4);
    emitSub(st, l3, x1, x2);
    // Sharing the product of x3 + x4 lets the two sine combinations l3 and l4 take three real
    // multiplications instead of four.
    emitAdd(st, l4, x3, x4);
    emitAdd(st, l0, x0, x1);
    emitAdd(st, l0, l0, x2);
    fmaReal(b, l1, x1, kRadix5T0, x0);
    fmaReal(b, l2, x2, kRadix5T0, x0);
    mulReal(b, x3, x3, kRadix5T1);
    mulReal(b, x4, x4, kRadix5T2);
    mulReal(b, l3, l3, kRadix5T3);
    mulReal(b, l4, l4, kRadix5T4);
    emitSub(st, l1, l1, l3);
    emitAdd(st, l2, l2, l3);
    emitAdd(st, l3, x3, l4);
    emitAdd(st, l4, l4, x4);
    emitAssign(st, x0, l0);
    // Outputs 1 and 4 share l1 and l4, outputs 2 and 3 share l2 and l3; within a pair only the
    // sign of the i term differs.
    subSignedI(b, x1, l1, l4);
    subSignedI(b, x2, l2, l3);
    addSignedI(b, x3, l2, l3);
    addSignedI(b, x4, l1, l4);
}

void butterfly2(Butterfly& b) {
    fetchTwiddle(b, 1.0, 0);
    pair(b, 0, 1, tw(b));
}

void butterfly3(Butterfly& b) {
    const double two = literal(kTwoText);
    const double four = literal(kFourText);
    // Input 2 comes first, with factor 4/3 from block 0, then input 1 with 2/3 from block 1, the
    // same pairing twiddleLoop makes.
    fetchTwiddle(b, four / 3.0, 0);
    mul(b, loc(b, 2), reg(b, 2), tw(b));
    fetchTwiddle(b, two / 3.0, 1);
    mul(b, loc(b, 1), reg(b, 1), tw(b));
    const int64_t at[3] = {0, 1, 2};
    radix3Core(b, at, false);
}

void butterfly4(Butterfly& b) {
    static const int64_t order[4] = {0, 2, 1, 3};
    fetchTwiddle(b, 1.0, 0);
    pair(b, 0, 2, tw(b));
    pair(b, 1, 3, tw(b));
    fetchTwiddle(b, literal(kLayerFactorText[1]), 1);
    pair(b, 0, 1, tw(b));
    // w is turned only after pair (0, 1) has used it; the second block needs the same twiddle
    // times signed i.
    rotateTwiddle(b);
    pair(b, 2, 3, tw(b));
    // Positions 1 and 2 hold outputs 2 and 1, hence the swap in order.
    renameOutputs(b, order);
}

void butterfly5(Butterfly& b) {
    twiddleLoop(b, true);
    const int64_t at[5] = {0, 1, 2, 3, 4};
    // The core leaves outputs 0 to 4 in place, so no renaming follows.
    radix5Core(b, at);
}

void butterfly6(Butterfly& b) {
    static const int64_t order[6] = {0, 3, 4, 1, 2, 5};
    KernelGenState* st = b.st;
    twiddleLoop(b, false);
    for (int64_t i = 0; i < 2; i++) {
        // Even inputs 0, 2, 4 form one three-point set and odd inputs 1, 3, 5 the other.
        const int64_t at[3] = {i, i + 2, i + 4};
        radix3Core(b, at, true);
    }
    emitAssign(st, loc(b, 0), reg(b, 1));
    emitSub(st, reg(b, 1), reg(b, 0), loc(b, 0));
    emitAdd(st, reg(b, 0), reg(b, 0), loc(b, 0));
    // -w6 and its conjugate combine the odd half with the even half.
    assignImmediate(b, tw(b), highLowFromDecimal(kRadix3Cos),
                    highLowFromDecimal(b.inverse ? kRadix6SinInverse : kRadix6SinForward));
    // As the factor is -w6, the sum at position 2 is output 4 and the difference at position 3 is
    // output 1.
    pair(b, 2, 3, tw(b));
    // The conjugate of -w6 equals w6 squared, so positions 4 and 5 receive outputs 2 and 5.
    emitNegate(st, yPart(tw(b)), yPart(tw(b)));
    pair(b, 4, 5, tw(b));
    renameOutputs(b, order);
}

}  // namespace spekt::internal
