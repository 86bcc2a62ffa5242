// Composite radices 9, 10, 12 and 15: the generic twiddle loop in place,
// sub-butterflies of the first factor on strided registers, host twiddles,
// then sub-butterflies of the second factor on consecutive registers.
#include "codegen/emitters.h"
#include "kernels/radix_butterfly_ops.h"

namespace spekt::internal {


namespace {

// Radix-3 cores on the groups g = 0 .. groups-1 of consecutive registers
// (3g, 3g+1, 3g+2), each after its host twiddles 2g and 4g.
void threePointGroups(Butterfly& b, int64_t groups) {
    for (int64_t g = 0; g < groups; g++) {
        if (g > 0) {
            assignHostTwiddle(b, 2 * g);
            mul(b, loc(b, 1), reg(b, 3 * g + 1), tw(b));
            assignHostTwiddle(b, 4 * g);
            mul(b, loc(b, 2), reg(b, 3 * g + 2), tw(b));
        } else {
            emitAssign(b.st, loc(b, 1), reg(b, 1));
            emitAssign(b.st, loc(b, 2), reg(b, 2));
        }
        const int64_t at[3] = {3 * g, 3 * g + 1, 3 * g + 2};
        radix3Core(b, at, false);
    }
}

// Radix-2 combinations of the consecutive pairs (2g, 2g+1), g = 0 .. groups-1,
// after the host twiddle 2g.
void twoPointGroups(Butterfly& b, int64_t groups) {
    for (int64_t g = 0; g < groups; g++) {
        if (g > 0) {
            assignHostTwiddle(b, 2 * g);
            mul(b, loc(b, 0), reg(b, 2 * g + 1), tw(b));
        } else {
            emitAssign(b.st, loc(b, 0), reg(b, 1));
        }
        emitSub(b.st, reg(b, 2 * g + 1), reg(b, 2 * g), loc(b, 0));
        emitAdd(b.st, reg(b, 2 * g), reg(b, 2 * g), loc(b, 0));
    }
}

// Five-point cores on the strided subsets (i, i+s, i+2s, i+3s, i+4s).
void fivePointSubsets(Butterfly& b, int64_t stride) {
    for (int64_t i = 0; i < stride; i++) {
        const int64_t at[5] = {i, i + stride, i + 2 * stride, i + 3 * stride, i + 4 * stride};
        for (int64_t k = 0; k < 5; k++) emitAssign(b.st, loc(b, k), reg(b, at[k]));
        radix5Core(b, at);
    }
}

// Three-point cores (with their loads) on the strided subsets (i, i+s, i+2s).
void threePointSubsets(Butterfly& b, int64_t stride) {
    for (int64_t i = 0; i < stride; i++) {
        const int64_t at[3] = {i, i + stride, i + 2 * stride};
        radix3Core(b, at, true);
    }
}

// The radix-4 step of radix 12 on block a .. a+3.
void fourPointBlock(Butterfly& b, int64_t a) {
    KernelGenState* st = b.st;
    CodeValue* l0 = loc(b, 0);
    emitAssign(st, l0, reg(b, a + 2));
    emitSub(st, reg(b, a + 2), reg(b, a), reg(b, a + 2));
    emitAdd(st, reg(b, a), reg(b, a), l0);
    emitAssign(st, l0, reg(b, a + 3));
    emitSub(st, reg(b, a + 3), reg(b, a + 1), reg(b, a + 3));
    emitAdd(st, reg(b, a + 1), reg(b, a + 1), l0);
    emitAssign(st, l0, reg(b, a + 1));
    emitSub(st, reg(b, a + 1), reg(b, a), reg(b, a + 1));
    emitAdd(st, reg(b, a), reg(b, a), l0);
    timesSignedI(b, l0, reg(b, a + 3));
    emitSub(st, reg(b, a + 3), reg(b, a + 2), l0);
    emitAdd(st, reg(b, a + 2), reg(b, a + 2), l0);
}

}  // namespace

void butterfly9(Butterfly& b) {
    static const int64_t order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    twiddleLoop(b, false);
    threePointSubsets(b, 3);
    threePointGroups(b, 3);
    renameOutputs(b, order);
}

void butterfly10(Butterfly& b) {
    static const int64_t order[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    twiddleLoop(b, false);
    fivePointSubsets(b, 2);
    twoPointGroups(b, 5);
    renameOutputs(b, order);
}

void butterfly12(Butterfly& b) {
    static const int64_t order[12] = {0, 4, 8, 2, 6, 10, 1, 5, 9, 3, 7, 11};
    twiddleLoop(b, false);
    threePointSubsets(b, 4);
    for (int64_t g = 0; g < 3; g++) {
        const int64_t a = 4 * g;
        if (g > 0) {
            for (int64_t e = 0; e < 4; e++) {
                assignHostTwiddle(b, 2 * g * e);
                mul(b, reg(b, a + e), reg(b, a + e), tw(b));
            }
        }
        fourPointBlock(b, a);
    }
    renameOutputs(b, order);
}

void butterfly15(Butterfly& b) {
    static const int64_t order[15] = {0, 3, 6, 9, 12, 1, 4, 7, 10, 13, 2, 5, 8, 11, 14};
    twiddleLoop(b, false);
    fivePointSubsets(b, 3);
    threePointGroups(b, 5);
    renameOutputs(b, order);
}

}  // namespace spekt::internal
