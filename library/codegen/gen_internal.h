// Helpers shared by the files of the generator core; not for body generators.
#pragma once

#include <cstdint>

#include "core/code_value.h"
#include "core/kernel_gen_state.h"

namespace spekt::internal {


namespace gen {

// The number held by a constant, wide enough for every code: integers exact,
// reals as long double (double-double constants as high + low).
struct Number {
    bool integer;
    int64_t i;
    long double x;
};

Number numberOf(const CodeValue* constant);
long double asReal(const Number& n);
int64_t asInteger(const Number& n);  // truncates toward zero
// Stores n into the constant r in r's own code (integer, real, double-double).
void storeNumber(KernelGenState* st, CodeValue* r, const Number& n);

// Part i (0 = x / high, 1 = y / low) of a value that owns parts.
inline CodeValue* part(CodeValue* v, int i) { return &v->parts[i]; }
inline const CodeValue* part(const CodeValue* v, int i) { return &v->parts[i]; }
// Part i of a complex operand, or the operand itself when it is real or an
// integer (a real operand is used for both parts).
inline const CodeValue* partOrSelf(const CodeValue* v, int i) {
    return isComplex(v) ? &v->parts[i] : v;
}

// Status 6 unless the value has a known type code (kind 0-3, shape 1-3,
// precision 0-3) and, when it should own parts, has them.
bool checkValue(KernelGenState* st, const CodeValue* v);
// Status 6 unless r can receive a result: a constant or a variable.
bool checkResult(KernelGenState* st, const CodeValue* r);

// Names equal (both named).
bool sameName(const CodeValue* a, const CodeValue* b);

// Text of the type-name record for `type` (empty text and status 6 when unknown).
const char* typeText(KernelGenState* st, int32_t type);

// Appends a literal for the number, in the form a statement with destination
// type `resultType` uses: integers "%lli", reals "%.17Le" plus the suffix.
void appendLiteral(KernelGenState* st, int32_t resultType, const Number& n);

// appendOperand, optionally negated: "-name" inside the conversion, or the
// negated literal.
void appendSignedOperand(KernelGenState* st, const CodeValue* result, const CodeValue* a,
                         bool negate);

// Binary operations the emitters fold or write.
enum class Op { Add, Sub, Mul, Div, CeilDiv, Mod };

// Folds a op b. With `integerResult` the integer rules apply (real operands
// truncated for add and subtract, floating point then truncation for
// multiply and divide); otherwise reals are computed in double precision, or
// in long double when `extended` (double-double results). Division by zero
// and a remainder of reals set status 6 and return false.
bool foldBinary(KernelGenState* st, Op op, const Number& a, const Number& b, bool integerResult,
                bool extended, Number* out);
// a * b + c under the same rules.
bool foldFma(KernelGenState* st, const Number& a, const Number& b, const Number& c,
             bool integerResult, bool extended, Number* out);

// r = a + b (or a - b) as one vector statement, when the kernel asks for it
// (sequencePerItem) and all three are complex variables of one type; false
// (nothing written) otherwise.
bool writeWholeComplexAddSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                             bool subtract);

// Double-double forms of the real emitters (r a double-double real variable).
void emitDoubleDoubleAddSub(KernelGenState* st, CodeValue* r, const CodeValue* a,
                            const CodeValue* b, bool subtract);
void emitDoubleDoubleMul(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
void emitDoubleDoubleFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                         const CodeValue* c);
void emitDoubleDoubleDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
void emitDoubleDoubleAssign(KernelGenState* st, CodeValue* r, const CodeValue* a, bool negate);
// tempQuad.y, the double-double product scratch (null with status 6 when the
// kernel has no double-double scratch variables).
CodeValue* doubleDoubleProductScratch(KernelGenState* st);

}  // namespace gen

}  // namespace spekt::internal
