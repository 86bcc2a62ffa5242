// Constant folding: the value an emitter computes instead of writing text.
#include <cmath>
#include <cstdint>

#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


namespace gen {
namespace {

// Wrap-around integer arithmetic (the generated index types wrap as well).
int64_t wrapAdd(int64_t a, int64_t b) {
    // The sum is taken in unsigned arithmetic because signed overflow is undefined in C++, while
    // unsigned values wrap modulo 2^64: INT64_MAX + 1 comes out as INT64_MIN.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrapSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrapMul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Both fields are filled, so a caller can test x for NaN, as emitIf does, without looking at the
// integer flag first.
Number integerNumber(int64_t i) { return Number{true, i, static_cast<long double>(i)}; }
// The integer field is only a filler 0 here; read i directly only after checking the flag, as
// foldFma does.
Number realNumber(long double x) { return Number{false, 0, x}; }

// Returning false lets a fold record the status and leave in one statement, with *out unwritten;
// callers must not use the number then.
bool refuse(KernelGenState* st) {
    setStatus(st, kGenUnsupported);
    return false;
}

// Add and Sub convert each operand to an integer before combining them; Mul and the divisions stay
// in integers only if both operands are integers.
bool foldInteger(KernelGenState* st, Op op, const Number& a, const Number& b, Number* out) {
    bool exact = a.integer && b.integer;
    int64_t ai = asInteger(a), bi = asInteger(b);
    long double ax = asReal(a), bx = asReal(b);
    switch (op) {
        case Op::Add: *out = integerNumber(wrapAdd(ai, bi)); return true;
        case Op::Sub: *out = integerNumber(wrapSub(ai, bi)); return true;
        // With a real operand the product is formed first and converted once: 2.5 * 4 gives 10,
        // which rounding 2.5 beforehand would miss.
        case Op::Mul:
            *out = exact ? integerNumber(wrapMul(ai, bi)) : integerNumber(asInteger(realNumber(ax * bx)));
            return true;
        case Op::Div:
        case Op::CeilDiv:
        case Op::Mod:
            break;
    }
    if (op == Op::Mod && !exact) return refuse(st);
    if (exact) {
        // Both cases are undefined for / and % in C++: a zero divisor, and INT64_MIN / -1, whose
        // quotient 2^63 does not fit in int64_t.
        if (bi == 0 || (ai == INT64_MIN && bi == -1)) return refuse(st);
        if (op == Op::Mod) *out = integerNumber(ai % bi);
        else if (op == Op::Div) *out = integerNumber(ai / bi);
        else *out = integerNumber(ai / bi + (ai % bi != 0 ? 1 : 0));
        return true;
    }
    // At least one operand is real from here on. The ceiling is applied before the integer
    // conversion, so a CeilDiv of 7.5 by 2 goes from 3.75 to 4.
    if (bx == 0) return refuse(st);
    long double q = ax / bx;
    *out = integerNumber(asInteger(realNumber(op == Op::CeilDiv ? std::ceil(q) : q)));
    return true;
}

// Real sets the precision in which the operation is rounded, double or long double; the result is
// widened to long double only for storage.
template <class Real>
bool foldReal(KernelGenState* st, Op op, Real a, Real b, Number* out) {
    Real r = 0;
    switch (op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Div:
        case Op::CeilDiv:
            if (b == 0) return refuse(st);
            r = a / b;
            if (op == Op::CeilDiv) r = std::ceil(r);
            break;
        case Op::Mod: return refuse(st);
    }
    *out = realNumber(r);
    return true;
}

}  // namespace

// integerResult takes precedence over extended. Without either, operands are narrowed to double
// before the operation; the double-double emitters pass extended so that digits beyond a double
// survive for the low part.
bool foldBinary(KernelGenState* st, Op op, const Number& a, const Number& b, bool integerResult,
                bool extended, Number* out) {
    if (integerResult) return foldInteger(st, op, a, b, out);
    if (extended) return foldReal<long double>(st, op, asReal(a), asReal(b), out);
    return foldReal<double>(st, op, static_cast<double>(asReal(a)), static_cast<double>(asReal(b)), out);
}

// No division takes place, so nothing is refused and the return value is always true.
bool foldFma(KernelGenState* st, const Number& a, const Number& b, const Number& c,
             bool integerResult, bool extended, Number* out) {
    (void)st;
    // Three integers wrap like the generated index arithmetic; otherwise the whole expression is
    // evaluated as a real and converted once, so 0.5 * 3 + 0.5 gives 2.
    if (integerResult) {
        if (a.integer && b.integer && c.integer) {
            *out = integerNumber(wrapAdd(wrapMul(a.i, b.i), c.i));
        } else {
            *out = integerNumber(asInteger(realNumber(asReal(a) * asReal(b) + asReal(c))));
        }
        return true;
    }
    // std::fma rounds once, after the addition, so the product's low bits still count in the sum.
    if (extended) {
        *out = realNumber(std::fma(asReal(a), asReal(b), asReal(c)));
    } else {
        *out = realNumber(std::fma(static_cast<double>(asReal(a)), static_cast<double>(asReal(b)),
                                   static_cast<double>(asReal(c))));
    }
    return true;
}

}  // namespace gen

}  // namespace spekt::internal
