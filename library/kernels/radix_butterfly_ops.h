// The steps every radix butterfly is written from: the twiddle fetch, the
// radix-2 pair, multiplications by twiddles and immediates, and the +-i
// rotations whose sign depends on the direction. Each step is one or a few
// emitter calls; the butterflies read like their step lists.
//
// A butterfly works on a view of its register array: position k of the view
// names register view[k], so sub-butterflies on strided subsets and the
// renamings between them cost no text. The butterfly ends with one
// permuteRegisters that turns the view into the output order.
#pragma once

#include <cstdint>

#include "core/code_value.h"
#include "core/host_quad.h"
#include "core/kernel_gen_state.h"

namespace spekt::internal {


constexpr int kMaxButterflyRadix = 32;

struct Butterfly {
    KernelGenState* st;
    CodeValue* registers;  // the caller's array
    int64_t radix;
    int64_t subLength;
    int inverse;  // 1: inverse butterfly (+i rotations), 0: forward
    int64_t view[kMaxButterflyRadix];
};

// Register at view position k.
inline CodeValue* reg(Butterfly& b, int64_t k) { return &b.registers[b.view[k]]; }
// Kernel scratch loc_k (the loc array; loc(b, 0) is loc_0).
inline CodeValue* loc(Butterfly& b, int64_t k) { return &b.st->loc[k]; }
inline CodeValue* tw(Butterfly& b) { return &b.st->w; }
inline CodeValue* itw(Butterfly& b) { return &b.st->iw; }
inline CodeValue* xPart(CodeValue* v) { return &v->parts[0]; }
inline CodeValue* yPart(CodeValue* v) { return &v->parts[1]; }

// A real immediate read from decimal text, held as a double (printed with
// the suffix of the statement), in double-double kernels as a (high, low)
// pair read in quadruple precision. Release it with releaseValue.
CodeValue realText(Butterfly& b, const char* decimal);
CodeValue realNumber(Butterfly& b, double value);

// w = the stage twiddle with sine/cosine factor `factor` from table block `block`.
void fetchTwiddle(Butterfly& b, double factor, int64_t block);
// The generic twiddle loop of the odd and composite radices: for j = R-1
// down to 1, w = twiddle(2j/R, R-1-j), then loc_j = r[j]*w (intoLoc) or
// r[j] = r[j]*w.
void twiddleLoop(Butterfly& b, bool intoLoc);

// a = x * y (complex times complex or real), loc_0 as scratch.
void mul(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y);
void mulReal(Butterfly& b, CodeValue* a, const CodeValue* x, const char* decimal);
// a = fma(x, c, y) with c a real immediate.
void fmaReal(Butterfly& b, CodeValue* a, const CodeValue* x, const char* decimal, const CodeValue* y);
// a = x * (c, s), the immediate printed in place.
void mulImmediate(Butterfly& b, CodeValue* a, const CodeValue* x, HighLow c, HighLow s);
// w = (c, s), one statement per component.
void assignImmediate(Butterfly& b, CodeValue* a, HighLow c, HighLow s);
// w = host twiddle of exponent e: (cos(e*pi/R), +-sin(e*pi/R)), + for inverse.
void assignHostTwiddle(Butterfly& b, int64_t exponent);

// a = x + i*y and a = x - i*y, written as such whatever the direction.
void addTimesI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y);
void subTimesI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y);
// a = x +- i*y (+ for an inverse butterfly) and a = x -+ i*y.
void addSignedI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y);
void subSignedI(Butterfly& b, CodeValue* a, const CodeValue* x, const CodeValue* y);
// v = +-i*u (two part assignments; v must differ from u).
void timesSignedI(Butterfly& b, CodeValue* v, CodeValue* u);
// w = +-i*w in place, through loc_0.x.
void rotateTwiddle(Butterfly& b);

// The radix-2 step on view positions (p, q): loc_0 = r[q]*t; r[q] = r[p] - loc_0;
// r[p] = r[p] + loc_0.
void pair(Butterfly& b, int64_t p, int64_t q, const CodeValue* t);

// Ends the butterfly: output k is what view position order[k] holds.
void renameOutputs(Butterfly& b, const int64_t* order);

// The five-point core on view positions a..e after loc_0..loc_4 were loaded
// (steps 2 to 8 of radix 5).
void radix5Core(Butterfly& b, const int64_t* at);
// The three-point core on view positions (a, b, c) after loc_1 and loc_2 were
// loaded; withLoads first sets loc_0, loc_1, loc_2 from the registers.
void radix3Core(Butterfly& b, const int64_t* at, bool withLoads);
// The Rader-form core of prime p (7, 11, 13) on view positions at[0..p-1],
// after loc_0 .. loc_{p-1} hold the (twiddled, input-permuted) inputs; leaves
// the outputs in at[] order permuted by the prime's output permutation.
void raderFormCore(Butterfly& b, int64_t prime, int64_t* at);
// Input and output permutations of the Rader form.
const int64_t* raderInputOrder(int64_t prime);
const int64_t* raderOutputOrder(int64_t prime);

// Butterflies by radix group, selected from the table in radix_butterfly.cpp.
void butterfly2(Butterfly& b);
void butterfly3(Butterfly& b);
void butterfly4(Butterfly& b);
void butterfly5(Butterfly& b);
void butterfly6(Butterfly& b);
void butterfly8(Butterfly& b);
void butterfly7(Butterfly& b);
void butterfly11(Butterfly& b);
void butterfly13(Butterfly& b);
void butterfly14(Butterfly& b);
void butterfly9(Butterfly& b);
void butterfly10(Butterfly& b);
void butterfly12(Butterfly& b);
void butterfly15(Butterfly& b);
void butterfly16(Butterfly& b);
void butterfly32(Butterfly& b);

}  // namespace spekt::internal
