// Arithmetic emitters: guard, fold, write. Complex results are split into
// parts; double-double reals go to their own forms.
#include "codegen/emitters.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


using gen::Number;
using gen::Op;
using gen::part;
using gen::partOrSelf;

namespace {

const char* opText(Op op) {
    static const char* const kText[] = {" + ", " - ", " * ", " / ", " / ", " % "};
    return kText[static_cast<int>(op)];
}

bool refuse(KernelGenState* st) {
    setStatus(st, kGenUnsupported);
    return false;
}

bool checkAll(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b = nullptr,
              const CodeValue* c = nullptr) {
    if (st->status != 0) return false;
    if (!gen::checkResult(st, r) || !gen::checkValue(st, a)) return false;
    if (b != nullptr && !gen::checkValue(st, b)) return false;
    if (c != nullptr && !gen::checkValue(st, c)) return false;
    return true;
}

bool allConstant(const CodeValue* a, const CodeValue* b, const CodeValue* c = nullptr) {
    return isConstant(a) && isConstant(b) && (c == nullptr || isConstant(c));
}

// Folds into a constant result; every operand must be a constant.
void foldInto(KernelGenState* st, CodeValue* r, Op op, const CodeValue* a, const CodeValue* b) {
    if (!allConstant(a, b)) {
        refuse(st);
        return;
    }
    Number n;
    if (gen::foldBinary(st, op, gen::numberOf(a), gen::numberOf(b), isInteger(r), isDoubleDouble(r), &n))
        gen::storeNumber(st, r, n);
}

// The literal of a op b written into a statement when both are constants:
// integer arithmetic for two integers, double precision otherwise.
bool foldLiteral(KernelGenState* st, Op op, const CodeValue* a, const CodeValue* b, Number* n) {
    Number x = gen::numberOf(a), y = gen::numberOf(b);
    return gen::foldBinary(st, op, x, y, x.integer && y.integer, false, n);
}

void writeStatementEnd(KernelGenState* st) { appendFormatted(st, ";\n"); }

// "r = a <op> b;\n", or "r = <literal>;\n" when both operands are constants.
void writeBinary(KernelGenState* st, CodeValue* r, const CodeValue* a, Op op, const CodeValue* b) {
    appendFormatted(st, "%s = ", r->name);
    if (allConstant(a, b)) {
        Number n;
        if (foldLiteral(st, op, a, b, &n)) gen::appendLiteral(st, r->type, n);
    } else if (op == Op::CeilDiv && isInteger(a) && isInteger(b)) {
        // ceil() has no integer overloads: round the quotient up directly.
        appendOperand(st, r, a);
        appendFormatted(st, " / ");
        appendOperand(st, r, b);
        appendFormatted(st, " + (");
        appendOperand(st, r, a);
        appendFormatted(st, " %% ");
        appendOperand(st, r, b);
        appendFormatted(st, " != 0)");
    } else {
        if (op == Op::CeilDiv) appendFormatted(st, "ceil(");
        appendOperand(st, r, a);
        appendFormatted(st, "%s", opText(op));
        appendOperand(st, r, b);
        if (op == Op::CeilDiv) appendFormatted(st, ")");
    }
    writeStatementEnd(st);
}

// Shared path of the real and integer binary emitters.
void emitRealBinary(KernelGenState* st, CodeValue* r, const CodeValue* a, Op op, const CodeValue* b) {
    if (isComplex(a) || isComplex(b)) {
        refuse(st);
        return;
    }
    if (isConstant(r)) {
        foldInto(st, r, op, a, b);
        return;
    }
    if (isDoubleDouble(r)) {
        switch (op) {
            case Op::Add: gen::emitDoubleDoubleAddSub(st, r, a, b, false); return;
            case Op::Sub: gen::emitDoubleDoubleAddSub(st, r, a, b, true); return;
            case Op::Mul: gen::emitDoubleDoubleMul(st, r, a, b); return;
            case Op::Div: gen::emitDoubleDoubleDiv(st, r, a, b); return;
            case Op::CeilDiv:
            case Op::Mod: refuse(st); return;
        }
    }
    writeBinary(st, r, a, op, b);
}

void emitAddSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, Op op) {
    if (!checkAll(st, r, a, b)) return;
    if (isComplex(r)) {
        if (!isComplex(a)) {
            refuse(st);
            return;
        }
        if (gen::writeWholeComplexAddSub(st, r, a, b, op == Op::Sub)) return;
        for (int i = 0; i < 2; i++) emitAddSub(st, part(r, i), part(a, i), partOrSelf(b, i), op);
        return;
    }
    emitRealBinary(st, r, a, op, b);
}

// The divisor is real; a complex dividend is divided part by part, a real
// one gives the same value in both parts.
void emitDivision(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, Op op) {
    if (!checkAll(st, r, a, b)) return;
    if (isComplex(b)) {
        refuse(st);
        return;
    }
    if (isComplex(r)) {
        if (isComplex(a)) {
            for (int i = 0; i < 2; i++) emitDivision(st, part(r, i), part(a, i), b, op);
        } else {
            emitDivision(st, part(r, 0), a, b, op);
            emitAssign(st, part(r, 1), part(r, 0));
        }
        return;
    }
    emitRealBinary(st, r, a, op, b);
}

// Five statements: t.x = a.y*b.y; t.x = -t.x; t.x = fma(a.x, b.x, t.x);
// t.y = a.y*b.x; r.y = fma(a.x, b.y, t.y); and r.x = t.x when t is the scratch.
void emitComplexProduct(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                        CodeValue* t) {
    emitMul(st, part(t, 0), part(a, 1), part(b, 1), nullptr);
    emitNegate(st, part(t, 0), part(t, 0));
    emitFma(st, part(t, 0), part(a, 0), part(b, 0), part(t, 0));
    emitMul(st, part(t, 1), part(a, 1), part(b, 0), nullptr);
    emitFma(st, part(r, 1), part(a, 0), part(b, 1), part(t, 1));
    if (t != r) emitAssign(st, part(r, 0), part(t, 0));
}

void emitComplexMultiply(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                         CodeValue* scratch) {
    if (isConstant(r)) {
        if (!allConstant(a, b)) {
            refuse(st);
            return;
        }
        // Fold through a separate constant so that r may be an operand.
        CodeValue t{};
        t.type = r->type;
        allocateValue(st, &t, kValueNameBytes);
        emitComplexProduct(st, &t, a, b, &t);
        copyValue(st, r, &t);
        releaseValue(&t);
        return;
    }
    // Writing r.x first would destroy an operand that carries r's name, so
    // the product then goes through the scratch variable.
    bool aliased = gen::sameName(r, a) || gen::sameName(r, b);
    if (!aliased) {
        emitComplexProduct(st, r, a, b, r);
        return;
    }
    if (scratch == nullptr || typeKind(scratch->type) != kKindVariable || !isComplex(scratch) ||
        !hasParts(scratch) || gen::sameName(scratch, a) || gen::sameName(scratch, b)) {
        refuse(st);
        return;
    }
    emitComplexProduct(st, r, a, b, scratch);
}

}  // namespace

void emitAssign(KernelGenState* st, CodeValue* r, const CodeValue* a) {
    if (!checkAll(st, r, a)) return;
    if (isComplex(r)) {
        if (isComplex(a) && isNamed(a) && isNamed(r)) {
            appendFormatted(st, "%s = ", r->name);
            appendOperand(st, r, a);
            writeStatementEnd(st);
            return;
        }
        for (int i = 0; i < 2; i++) emitAssign(st, part(r, i), partOrSelf(a, i));
        return;
    }
    if (isComplex(a)) {
        refuse(st);
        return;
    }
    if (isConstant(r)) {
        if (!isConstant(a)) {
            refuse(st);
            return;
        }
        gen::storeNumber(st, r, gen::numberOf(a));
        return;
    }
    if (isDoubleDouble(r)) {
        gen::emitDoubleDoubleAssign(st, r, a, false);
        return;
    }
    appendFormatted(st, "%s = ", r->name);
    appendOperand(st, r, a);
    writeStatementEnd(st);
}

void emitAdd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    emitAddSub(st, r, a, b, Op::Add);
}

void emitSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    emitAddSub(st, r, a, b, Op::Sub);
}

void emitMul(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             CodeValue* scratch) {
    if (!checkAll(st, r, a, b)) return;
    if (isComplex(r)) {
        if (isComplex(a) && isComplex(b)) {
            emitComplexMultiply(st, r, a, b, scratch);
        } else if (isComplex(a) || isComplex(b)) {
            for (int i = 0; i < 2; i++) emitMul(st, part(r, i), partOrSelf(a, i), partOrSelf(b, i), nullptr);
        } else {
            emitMul(st, part(r, 0), a, b, nullptr);
            emitAssign(st, part(r, 1), part(r, 0));
        }
        return;
    }
    emitRealBinary(st, r, a, Op::Mul, b);
}

namespace {

// A complex result: a real product with a real addend fills both parts
// alike; with a complex addend each part adds its own c (in double-double
// through one shared product); otherwise part by part.
void emitComplexFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                    const CodeValue* c) {
    if (isComplex(a) || isComplex(b)) {
        for (int i = 0; i < 2; i++)
            emitFma(st, part(r, i), partOrSelf(a, i), partOrSelf(b, i), partOrSelf(c, i));
    } else if (!isComplex(c)) {
        emitFma(st, part(r, 0), a, b, c);
        emitAssign(st, part(r, 1), part(r, 0));
    } else if (isDoubleDouble(r) && !isConstant(r)) {
        // The product is kept in the product scratch rather than in r.x, so
        // that the accumulating form r = fma(a, b, r) still reads c.x intact.
        CodeValue* product = gen::doubleDoubleProductScratch(st);
        if (product == nullptr) return;
        emitMul(st, product, a, b, nullptr);
        emitAdd(st, part(r, 1), product, part(c, 1));
        emitAdd(st, part(r, 0), product, part(c, 0));
    } else {
        for (int i = 0; i < 2; i++) emitFma(st, part(r, i), a, b, part(c, i));
    }
}

// Folds a * b + c into a constant result; every operand must be a constant.
void foldFmaInto(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, const CodeValue* c) {
    if (!allConstant(a, b, c)) {
        refuse(st);
        return;
    }
    Number n;
    if (gen::foldFma(st, gen::numberOf(a), gen::numberOf(b), gen::numberOf(c), isInteger(r), isDoubleDouble(r),
                     &n))
        gen::storeNumber(st, r, n);
}

// The right-hand side when a and b are constants: their product as a
// literal, plus c (folded in too when c is a constant).
bool appendConstantProductPlus(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                               const CodeValue* c) {
    Number product;
    if (!foldLiteral(st, Op::Mul, a, b, &product)) return false;
    if (!isConstant(c)) {
        gen::appendLiteral(st, r->type, product);
        appendFormatted(st, " + ");
        appendOperand(st, r, c);
        return true;
    }
    Number cn = gen::numberOf(c), sum;
    if (!gen::foldBinary(st, Op::Add, product, cn, product.integer && cn.integer, false, &sum)) return false;
    gen::appendLiteral(st, r->type, sum);
    return true;
}

// "r = fma(a, b, c);\n"; fma() has no integer overloads, so an index result
// is written as "r = a * b + c;\n".
void writeFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, const CodeValue* c) {
    appendFormatted(st, "%s = ", r->name);
    if (allConstant(a, b)) {
        if (!appendConstantProductPlus(st, r, a, b, c)) return;
    } else if (isInteger(r)) {
        appendOperand(st, r, a);
        appendFormatted(st, " * ");
        appendOperand(st, r, b);
        appendFormatted(st, " + ");
        appendOperand(st, r, c);
    } else {
        appendFormatted(st, "fma(");
        appendOperand(st, r, a);
        appendFormatted(st, ", ");
        appendOperand(st, r, b);
        appendFormatted(st, ", ");
        appendOperand(st, r, c);
        appendFormatted(st, ")");
    }
    writeStatementEnd(st);
}

}  // namespace

void emitFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             const CodeValue* c) {
    if (!checkAll(st, r, a, b, c)) return;
    if (isComplex(a) && isComplex(b)) {
        refuse(st);
        return;
    }
    if (isComplex(r)) {
        emitComplexFma(st, r, a, b, c);
        return;
    }
    if (isComplex(a) || isComplex(b) || isComplex(c)) {
        refuse(st);
        return;
    }
    if (isConstant(r)) {
        foldFmaInto(st, r, a, b, c);
        return;
    }
    if (isDoubleDouble(r)) {
        gen::emitDoubleDoubleFma(st, r, a, b, c);
        return;
    }
    writeFma(st, r, a, b, c);
}

void emitDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    emitDivision(st, r, a, b, Op::Div);
}

void emitCeilDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    emitDivision(st, r, a, b, Op::CeilDiv);
}

void emitMod(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    if (!checkAll(st, r, a, b)) return;
    if (!isInteger(r) || !isInteger(a) || !isInteger(b)) {
        refuse(st);
        return;
    }
    emitRealBinary(st, r, a, Op::Mod, b);
}

void emitNegate(KernelGenState* st, CodeValue* r, const CodeValue* a) {
    if (!checkAll(st, r, a)) return;
    if (isComplex(r) != isComplex(a)) {
        refuse(st);
        return;
    }
    if (isComplex(r)) {
        for (int i = 0; i < 2; i++) emitNegate(st, part(r, i), part(a, i));
        return;
    }
    if (isConstant(r)) {
        CodeValue zero{};
        setIntConstant(&zero, 0);
        foldInto(st, r, Op::Sub, &zero, a);
        return;
    }
    if (isDoubleDouble(r)) {
        gen::emitDoubleDoubleAssign(st, r, a, true);
        return;
    }
    appendFormatted(st, "%s = ", r->name);
    gen::appendSignedOperand(st, r, a, true);
    writeStatementEnd(st);
}

void emitConjugate(KernelGenState* st, CodeValue* r, const CodeValue* a) {
    if (!checkAll(st, r, a)) return;
    if (!isComplex(r) || !isComplex(a)) {
        refuse(st);
        return;
    }
    if (!gen::sameName(r, a)) emitAssign(st, part(r, 0), part(a, 0));
    emitNegate(st, part(r, 1), part(a, 1));
}

namespace {

// r = a + i*b (sign +1) or r = a - i*b (sign -1).
void emitAddRotated(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                    CodeValue* scratch, int sign) {
    if (!checkAll(st, r, a, b)) return;
    if (!isComplex(r) || !isComplex(a) || !isComplex(b)) {
        refuse(st);
        return;
    }
    CodeValue folded{};
    CodeValue* s = scratch;
    if (isConstant(r)) {
        if (!allConstant(a, b)) {
            refuse(st);
            return;
        }
        folded.type = b->type;
        allocateValue(st, &folded, kValueNameBytes);
        s = &folded;
    } else if (s == nullptr || typeKind(s->type) != kKindVariable || !isComplex(s) || !hasParts(s)) {
        refuse(st);
        return;
    }
    if (sign > 0) {
        emitNegate(st, part(s, 0), part(b, 1));
        emitAssign(st, part(s, 1), part(b, 0));
    } else {
        emitAssign(st, part(s, 0), part(b, 1));
        emitNegate(st, part(s, 1), part(b, 0));
    }
    emitAdd(st, r, a, s);
    releaseValue(&folded);
}

}  // namespace

void emitAddTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch) {
    emitAddRotated(st, r, a, b, scratch, 1);
}

void emitSubTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch) {
    emitAddRotated(st, r, a, b, scratch, -1);
}

void emitIncrement(KernelGenState* st, CodeValue* r) {
    if (st->status != 0 || !gen::checkResult(st, r)) return;
    if (isComplex(r)) {
        refuse(st);
        return;
    }
    CodeValue one{};
    setIntConstant(&one, 1);
    if (isConstant(r) || isDoubleDouble(r)) {
        emitAdd(st, r, r, &one);
        return;
    }
    appendFormatted(st, "%s = %s + 1;\n", r->name, r->name);
}

}  // namespace spekt::internal
