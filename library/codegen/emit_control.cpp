// Blocks, comparisons and sine/cosine.
#include <cmath>

#include "codegen/emitters.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


using gen::Number;
using gen::part;

namespace {

enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

const char* compareText(Compare c) {
    static const char* const kText[] = {"==", "!=", "<", "<=", ">", ">="};
    return kText[static_cast<int>(c)];
}

template <class T>
bool compareValues(Compare c, T a, T b) {
    switch (c) {
        case Compare::Equal: return a == b;
        case Compare::NotEqual: return a != b;
        case Compare::Less: return a < b;
        case Compare::LessEqual: return a <= b;
        case Compare::Greater: return a > b;
        case Compare::GreaterEqual: return a >= b;
    }
    return false;
}

// Comparison operands are written without conversion or suffix.
void appendComparisonOperand(KernelGenState* st, const CodeValue* v) {
    if (isConstant(v)) {
        Number n = gen::numberOf(v);
        if (n.integer) appendFormatted(st, "%lli", static_cast<long long>(n.i));
        else appendFormatted(st, "%.17Le", n.x);
    } else {
        appendFormatted(st, "%s", v->name);
    }
}

void emitIf(KernelGenState* st, const CodeValue* a, const CodeValue* b, Compare c) {
    if (st->status != 0 || !gen::checkValue(st, a) || !gen::checkValue(st, b)) return;
    // A complex value, or a double-double variable (a vector of two doubles),
    // cannot be a scalar condition.
    bool vectorOperand = isComplex(a) || isComplex(b) || (isNamed(a) && isDoubleDouble(a)) ||
                         (isNamed(b) && isDoubleDouble(b));
    if (vectorOperand) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (isConstant(a) && isConstant(b)) {
        Number x = gen::numberOf(a), y = gen::numberOf(b);
        // Unordered comparisons (NaN) are false for every operator but "!="
        // in C; the generated condition is 0 for them all.
        bool ordered = !std::isnan(x.x) && !std::isnan(y.x);
        bool holds = x.integer && y.integer ? compareValues(c, x.i, y.i)
                                            : ordered && compareValues(c, gen::asReal(x), gen::asReal(y));
        appendFormatted(st, "if (%d) {\n", holds ? 1 : 0);
        return;
    }
    appendFormatted(st, "if (");
    appendComparisonOperand(st, a);
    appendFormatted(st, " %s ", compareText(c));
    appendComparisonOperand(st, b);
    appendFormatted(st, ") {\n");
}

}  // namespace

void emitIfEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) { emitIf(st, a, b, Compare::Equal); }
void emitIfNotEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) { emitIf(st, a, b, Compare::NotEqual); }
void emitIfLess(KernelGenState* st, const CodeValue* a, const CodeValue* b) { emitIf(st, a, b, Compare::Less); }
void emitIfLessEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) { emitIf(st, a, b, Compare::LessEqual); }
void emitIfGreater(KernelGenState* st, const CodeValue* a, const CodeValue* b) { emitIf(st, a, b, Compare::Greater); }
void emitIfGreaterEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) {
    emitIf(st, a, b, Compare::GreaterEqual);
}

void emitElse(KernelGenState* st) { appendFormatted(st, "}else{\n"); }

void emitEnd(KernelGenState* st) { appendFormatted(st, "}\n"); }

namespace {

// Items in rows: the row index is written anew after every barrier, in a form
// the compiler cannot prove equal to the one before it (the third local id is
// zero). Otherwise it would compute each index once, before the first
// barrier, and the work-group loops would keep it per item across barriers,
// where the loop vectoriser no longer sees it grow along the row.
void refreshItemRow(KernelGenState* st) {
    if (st->affineStrided > 0) {
        st->barriersWritten++;
        appendFormatted(st, "itemRow = %lli * get_local_id(2);\n", (long long)st->barriersWritten);
        return;
    }
    if (st->affineRowWidth <= 0) return;
    st->barriersWritten++;
    appendFormatted(st, "itemRow = get_local_id(1) + %lli * get_local_id(2);\n", (long long)st->barriersWritten);
}

}  // namespace

void emitBarrier(KernelGenState* st) {
    appendFormatted(st, "barrier(CLK_LOCAL_MEM_FENCE);\n\n");
    refreshItemRow(st);
}

void emitGlobalBarrier(KernelGenState* st) {
    appendFormatted(st, "barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);\n\n");
    refreshItemRow(st);
}

void emitSinCos(KernelGenState* st, CodeValue* r, const CodeValue* angle) {
    if (st->status != 0 || !gen::checkResult(st, r) || !gen::checkValue(st, angle)) return;
    if (!isComplex(r) || !isReal(angle) || isDoubleDouble(r)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    CodeValue* x = part(r, 0);
    CodeValue* y = part(r, 1);
    if (isConstant(angle)) {
        long double a = gen::asReal(gen::numberOf(angle));
        Number c{false, 0, std::cos(a)}, s{false, 0, std::sin(a)};
        if (isConstant(r)) {
            gen::storeNumber(st, x, c);
            gen::storeNumber(st, y, s);
            return;
        }
        appendFormatted(st, "%s = ", x->name);
        gen::appendLiteral(st, x->type, c);
        appendFormatted(st, ";\n%s = ", y->name);
        gen::appendLiteral(st, y->type, s);
        appendFormatted(st, ";\n");
        return;
    }
    if (isConstant(r)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (typePrecision(r->type) == kPrecisionDouble) {
        // sincos() takes a pointer and a vector component has no address:
        // the cosine goes through a scalar local of its own block.
        appendFormatted(st, "{\n%s sincosTemp;\n%s = sincos(", gen::typeText(st, x->type), y->name);
        appendOperand(st, y, angle);
        appendFormatted(st, ", &sincosTemp);\n%s = sincosTemp;\n}\n", x->name);
        return;
    }
    appendFormatted(st, "%s = native_cos(", x->name);
    appendOperand(st, x, angle);
    appendFormatted(st, ");\n%s = native_sin(", y->name);
    appendOperand(st, y, angle);
    appendFormatted(st, ");\n");
}

void emitReciprocalSqrt(KernelGenState* st, CodeValue* r, const CodeValue* a) {
    if (st->status != 0 || !gen::checkResult(st, r) || !gen::checkValue(st, a)) return;
    if (!isReal(r) || !isReal(a) || isDoubleDouble(r)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (isConstant(a)) {
        long double v = gen::asReal(gen::numberOf(a));
        Number q{false, 0, 1.0L / std::sqrt(v)};
        if (isConstant(r)) {
            gen::storeNumber(st, r, q);
            return;
        }
        appendFormatted(st, "%s = ", r->name);
        gen::appendLiteral(st, r->type, q);
        appendFormatted(st, ";\n");
        return;
    }
    if (isConstant(r)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    appendFormatted(st, "%s = rsqrt(", r->name);
    appendOperand(st, r, a);
    appendFormatted(st, ");\n");
}

}  // namespace spekt::internal
