// The code buffer, the one place kernel text is appended, and the written
// form of operands (names with precision conversions, literals).
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


namespace {

// Turns generator calls into kernel source text. appendFormatted prints a fragment into tempText
// and appendText copies it behind the text already in the code buffer, so both buffers must exist
// before the first append. Operands come in through appendSignedOperand, which writes a constant
// as a literal and a variable as its name, wrapped by conversionFor when the precisions differ. A
// failure sets the shared status, after which the append functions write nothing.
constexpr int64_t kDefaultCodeCapacity = 4000000;

// Opening and closing text of the conversion of an operand of `shape` from
// precision `from` to precision `to` (different digits). The texts are built
// from the type names so that only the type table spells out types.
struct Conversion {
    // The opening text is built for each operand, while the closing text points to a string
    // literal and is not owned.
    char open[64];
    const char* close;
};

bool conversionFor(KernelGenState* st, int32_t shape, int32_t to, int32_t from, Conversion* c) {
    c->open[0] = 0;
    c->close = "";
    const char* target = gen::typeText(st, makeTypeCode(0, to, shape));
    const char* doubleText = gen::typeText(st, makeTypeCode(0, kPrecisionDouble, shape));
    int n = 0;
    if (shape == kShapeReal) {
        // The helper name says double for every source precision, so a single operand also gets
        // "conv_double_to_pf_quad(". The pf_quad names are spelled out because the type table
        // gives double2 for this type, which is also the complex double.
        if (to == kPrecisionDoubleDouble) {
            n = snprintf(c->open, sizeof c->open, "conv_%s_to_pf_quad(", doubleText);
            c->close = ")";
        } else if (to == kPrecisionDouble && from == kPrecisionDoubleDouble) {
            n = snprintf(c->open, sizeof c->open, "conv_pf_quad_to_%s(", doubleText);
            c->close = ")";
        } else {
            n = snprintf(c->open, sizeof c->open, "(%s)", target);
        }
    } else if (shape == kShapeComplex) {
        if (to == kPrecisionDoubleDouble) {
            n = snprintf(c->open, sizeof c->open, "conv_%s_to_pf_quad2(", doubleText);
        } else if (to == kPrecisionDouble && from == kPrecisionDoubleDouble) {
            n = snprintf(c->open, sizeof c->open, "conv_pf_quad2_to_%s(", doubleText);
        } else {
            // OpenCL C allows no cast between vector types, so complex values need a function such
            // as conv_float2 where reals get "(float)".
            n = snprintf(c->open, sizeof c->open, "conv_%s(", target);
        }
        c->close = ")";
    } else {
        setStatus(st, kGenUnsupported);
        return false;
    }
    // snprintf returns the full length even when it cuts the text, so a result equal to the buffer
    // size already means truncation.
    if (n < 0 || n >= static_cast<int>(sizeof c->open)) {
        setStatus(st, kGenFormatFailed);
        return false;
    }
    return true;
}

}  // namespace

void setStatus(KernelGenState* st, int32_t status) {
    if (st->status == 0) st->status = status;
}

void allocateCodeBuffer(KernelGenState* st) {
    if (st->status != 0) return;
    // The default is written back to the state because appendText checks against codeCapacity.
    if (st->codeCapacity <= 0) st->codeCapacity = kDefaultCodeCapacity;
    // A repeated call replaces the old buffer without leaking it, so code must be null or come
    // from malloc.
    free(st->code);
    st->code = static_cast<char*>(malloc(static_cast<size_t>(st->codeCapacity)));
    st->codeLength = 0;
    if (st->code == nullptr) {
        setStatus(st, kGenOutOfMemory);
        return;
    }
    st->code[0] = 0;
}

void releaseCodeBuffer(KernelGenState* st) {
    free(st->code);
    st->code = nullptr;
    st->codeLength = 0;
}

void appendText(KernelGenState* st) {
    if (st->status != 0) return;
    if (st->tempLength < 0) {
        setStatus(st, kGenFormatFailed);
        return;
    }
    // The extra 1 is the terminating zero: with capacity 10 and 6 characters present, a fragment
    // of 3 fits and one of 4 does not. A fragment is copied whole or not at all.
    if (st->code == nullptr || st->codeLength + st->tempLength + 1 > st->codeCapacity) {
        setStatus(st, kGenCodeBufferFull);
        return;
    }
    // The copy starts on the old terminating zero, and a new one is written behind the fragment.
    memcpy(st->code + st->codeLength, st->tempText, static_cast<size_t>(st->tempLength));
    st->codeLength += st->tempLength;
    st->code[st->codeLength] = 0;
}

void appendFormatted(KernelGenState* st, const char* format, ...) {
    if (st->status != 0) return;
    if (st->tempText == nullptr || st->tempCapacity <= 0) {
        setStatus(st, kGenOutOfMemory);
        return;
    }
    va_list args;
    va_start(args, format);
    // The arguments must not point into tempText, which is overwritten while they are being read.
    int n = vsnprintf(st->tempText, static_cast<size_t>(st->tempCapacity), format, args);
    va_end(args);
    // A formatter reports the full length when it truncates: a fragment that
    // reaches the capacity was cut off and must not be copied.
    if (n < 0 || n >= st->tempCapacity) {
        setStatus(st, kGenFormatFailed);
        return;
    }
    st->tempLength = n;
    appendText(st);
}

namespace gen {

Number numberOf(const CodeValue* c) {
    Number n{};
    if (isInteger(c)) {
        n.integer = true;
        n.i = c->intValue;
        n.x = static_cast<long double>(c->intValue);
    } else if (hasParts(c) && isReal(c)) {
        // The sum is formed in long double so that the low part is not rounded away as it would be
        // in double.
        n.x = static_cast<long double>(c->parts[0].realValue) + c->parts[1].realValue;
    } else {
        n.x = c->realValue;
    }
    return n;
}

long double asReal(const Number& n) { return n.integer ? static_cast<long double>(n.i) : n.x; }

int64_t asInteger(const Number& n) {
    if (n.integer) return n.i;
    // The limit lies just below 2^63, about 9.223e18, so the cast below cannot overflow.
    if (!(std::fabs(n.x) < 9.2e18L)) return 0;  // NaN or out of range: no meaningful integer
    return static_cast<int64_t>(n.x);
}

void storeNumber(KernelGenState* st, CodeValue* r, const Number& n) {
    if (isInteger(r)) {
        r->intValue = asInteger(n);
    } else if (isReal(r)) {
        setRealConstant(st, r, r->type, asReal(n));
    } else {
        setStatus(st, kGenUnsupported);
    }
}

bool checkValue(KernelGenState* st, const CodeValue* v) {
    int32_t kind = typeKind(v->type), shape = typeShape(v->type);
    // A type code of zero is what an untouched record holds, so a value that was never set up is
    // rejected.
    bool known = v->type > 0 && kind <= kKindTypeName && shape >= kShapeInteger &&
                 shape <= kShapeComplex;
    if (!known || (typeHasParts(v->type) && v->parts == nullptr)) {
        setStatus(st, kGenUnsupported);
        return false;
    }
    return true;
}

bool checkResult(KernelGenState* st, const CodeValue* r) {
    if (!checkValue(st, r)) return false;
    if (typeKind(r->type) > kKindVariable) {
        setStatus(st, kGenUnsupported);
        return false;
    }
    return true;
}

// The texts are compared, not the records, so an alias matches the variable whose name it carries.
bool sameName(const CodeValue* a, const CodeValue* b) {
    return isNamed(a) && isNamed(b) && a->name != nullptr && b->name != nullptr &&
           strcmp(a->name, b->name) == 0;
}

void appendLiteral(KernelGenState* st, int32_t resultType, const Number& n) {
    if (n.integer) {
        // An integer keeps this form even for a real destination: 3 is written as "3", while a
        // real 0.5 for a float becomes "5.00000000000000000e-01f".
        appendFormatted(st, "%lli", static_cast<long long>(n.i));
    } else {
        appendFormatted(st, "%.17Le%s", n.x, literalSuffix(st, resultType));
    }
}

}  // namespace gen

namespace gen {

void appendSignedOperand(KernelGenState* st, const CodeValue* result, const CodeValue* a,
                         bool negate) {
    if (st->status != 0 || !checkValue(st, a)) return;
    if (isConstant(a)) {
        // A complex constant has no single literal, so callers must pass its parts one at a time.
        if (isComplex(a)) {
            setStatus(st, kGenUnsupported);
            return;
        }
        Number n = numberOf(a);
        if (negate) {
            // Negating through unsigned arithmetic avoids signed overflow; the smallest 64-bit
            // integer maps to itself.
            n.i = static_cast<int64_t>(0ull - static_cast<uint64_t>(n.i));
            n.x = -n.x;
        }
        appendLiteral(st, result->type, n);
        return;
    }
    const char* sign = negate ? "-" : "";
    int32_t to = typePrecision(result->type), from = typePrecision(a->type);
    // Integers are never converted, and an integer destination converts
    // implicitly (a real cast there would only lose digits).
    bool convert = isNamed(result) && !isInteger(a) && !isInteger(result) && to != from;
    if (!convert) {
        appendFormatted(st, "%s%s", sign, a->name);
        return;
    }
    Conversion c;
    if (!conversionFor(st, typeShape(a->type), to, from, &c)) return;
    // The sign goes inside the conversion: a double x negated for a float result is written
    // "(float)-x".
    appendFormatted(st, "%s%s%s%s", c.open, sign, a->name, c.close);
}

}  // namespace gen

void appendOperand(KernelGenState* st, const CodeValue* result, const CodeValue* a) {
    gen::appendSignedOperand(st, result, a, false);
}

}  // namespace spekt::internal
