// Double-double arithmetic: a value is the unevaluated sum hi + lo of two
// doubles (parts .x and .y). Every operation is written as plain double
// statements built from the error-free transformations (two-sum, two-diff,
// quick-two-sum, two-product), one operation per statement so that no
// compiler contraction changes the rounding.
//
// Scratch variables (declared only in double-double kernels): tempQuad.x
// holds intermediate sums and products, tempQuad.y the product inside a
// fused multiply-add, tempQuad2.y its copy, tempQuad2.x the two partial
// quotients of a division, tempQuad3.x.x the scratch of two-sum/two-diff.
#include "codegen/emitters.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


using gen::Number;
using gen::part;
using gen::partOrSelf;

namespace {

const CodeValue kZeroDouble = [] {
    CodeValue v{};
    v.type = makeTypeCode(kKindConstant, kPrecisionDouble, kShapeReal);
    v.realValue = 0.0;
    return v;
}();

bool refuse(KernelGenState* st) {
    setStatus(st, kGenUnsupported);
    return false;
}

// High and low part of an operand of a double-double operation.
struct Split {
    const CodeValue* hi;
    const CodeValue* lo;
    CodeValue hiConstant;
    CodeValue loConstant;
};

// A double-double value gives its parts; a constant gives high = its number
// rounded to double and low = the rest; a plain real or index variable
// (allowed with `plainVariables`) is its own high part with low part 0.
bool splitOperand(KernelGenState* st, const CodeValue* a, Split* s, bool plainVariables) {
    if (isComplex(a)) return refuse(st);
    if (isDoubleDouble(a) && hasParts(a)) {
        s->hi = part(a, 0);
        s->lo = part(a, 1);
        return true;
    }
    if (isConstant(a)) {
        long double x = gen::asReal(gen::numberOf(a));
        double hi = static_cast<double>(x);
        s->hiConstant = kZeroDouble;
        s->hiConstant.realValue = hi;
        s->loConstant = kZeroDouble;
        s->loConstant.realValue = static_cast<double>(x - hi);
        s->hi = &s->hiConstant;
        s->lo = &s->loConstant;
        return true;
    }
    if (!plainVariables || !isNamed(a)) return refuse(st);
    s->hi = a;
    s->lo = &kZeroDouble;
    return true;
}

bool isZeroConstant(const CodeValue* v) {
    return isConstant(v) && gen::asReal(gen::numberOf(v)) == 0;
}

bool scratchReady(KernelGenState* st) {
    const CodeValue* q[] = {&st->tempQuad, &st->tempQuad2, &st->tempQuad3};
    for (const CodeValue* v : q) {
        if (typeKind(v->type) != kKindVariable || !isComplex(v) || !isDoubleDouble(v) || !hasParts(v))
            return refuse(st);
    }
    return true;
}

CodeValue* quadSum(KernelGenState* st) { return part(&st->tempQuad, 0); }       // tempQuad.x
CodeValue* quadProduct(KernelGenState* st) { return part(&st->tempQuad, 1); }   // tempQuad.y
CodeValue* quadCopy(KernelGenState* st) { return part(&st->tempQuad2, 1); }     // tempQuad2.y
CodeValue* quadQuotient(KernelGenState* st) { return part(&st->tempQuad2, 0); } // tempQuad2.x
CodeValue* quadScratch(KernelGenState* st) { return part(part(&st->tempQuad3, 0), 0); }  // tempQuad3.x.x

// A result whose operands are all constants is folded in long double and
// assigned, which keeps the low part that double statements would lose.
template <class Fold>
bool assignFolded(KernelGenState* st, CodeValue* r, bool constants, Fold fold) {
    if (!constants) return false;
    Number n;
    if (!fold(&n)) return true;
    CodeValue c{};
    setRealConstant(st, &c, makeTypeCode(kKindConstant, kPrecisionDoubleDouble, kShapeReal), gen::asReal(n));
    emitAssign(st, r, &c);
    releaseValue(&c);
    return true;
}

// Applies a building block to complex results part by part (a real operand
// serves both parts; with two real operands y is a copy of x).
template <class Block>
bool splitComplexBlock(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                       Block block) {
    if (!isComplex(r)) return false;
    if (isComplex(a) || isComplex(b)) {
        for (int i = 0; i < 2; i++) block(part(r, i), partOrSelf(a, i), partOrSelf(b, i));
    } else {
        block(part(r, 0), a, b);
        emitAssign(st, part(r, 1), part(r, 0));
    }
    return true;
}

bool blockResultOk(KernelGenState* st, const CodeValue* r) {
    if (st->status != 0) return false;
    if (!isDoubleDouble(r) || !hasParts(r)) return refuse(st);
    return true;
}

}  // namespace

void emitTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, CodeValue* s) {
    if (!blockResultOk(st, r)) return;
    auto block = [&](CodeValue* rr, const CodeValue* aa, const CodeValue* bb) { emitTwoSum(st, rr, aa, bb, s); };
    if (splitComplexBlock(st, r, a, b, block)) return;
    CodeValue* hi = part(r, 0);
    CodeValue* lo = part(r, 1);
    emitAdd(st, hi, a, b);
    emitSub(st, lo, hi, a);
    emitSub(st, s, hi, lo);
    emitSub(st, s, a, s);
    emitSub(st, lo, b, lo);
    emitAdd(st, lo, lo, s);
}

void emitTwoDiff(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b, CodeValue* s) {
    if (!blockResultOk(st, r)) return;
    auto block = [&](CodeValue* rr, const CodeValue* aa, const CodeValue* bb) { emitTwoDiff(st, rr, aa, bb, s); };
    if (splitComplexBlock(st, r, a, b, block)) return;
    CodeValue* hi = part(r, 0);
    CodeValue* lo = part(r, 1);
    emitSub(st, hi, a, b);
    emitSub(st, lo, hi, a);
    emitSub(st, s, hi, lo);
    emitSub(st, s, a, s);
    emitAdd(st, lo, b, lo);
    emitSub(st, lo, s, lo);
}

void emitQuickTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    if (!blockResultOk(st, r)) return;
    auto block = [&](CodeValue* rr, const CodeValue* aa, const CodeValue* bb) { emitQuickTwoSum(st, rr, aa, bb); };
    if (splitComplexBlock(st, r, a, b, block)) return;
    CodeValue* hi = part(r, 0);
    CodeValue* lo = part(r, 1);
    emitAdd(st, hi, a, b);
    emitSub(st, lo, hi, a);
    emitSub(st, lo, b, lo);
}

void emitTwoProd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    if (!blockResultOk(st, r)) return;
    auto block = [&](CodeValue* rr, const CodeValue* aa, const CodeValue* bb) { emitTwoProd(st, rr, aa, bb); };
    if (splitComplexBlock(st, r, a, b, block)) return;
    CodeValue* hi = part(r, 0);
    CodeValue* lo = part(r, 1);
    emitMul(st, hi, a, b, nullptr);
    emitNegate(st, lo, hi);
    emitFma(st, lo, a, b, lo);
}

namespace gen {

void emitDoubleDoubleAddSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                            bool subtract) {
    Op op = subtract ? Op::Sub : Op::Add;
    auto fold = [&](Number* n) { return foldBinary(st, op, numberOf(a), numberOf(b), false, true, n); };
    if (assignFolded(st, r, isConstant(a) && isConstant(b), fold)) return;
    Split x, y;
    if (!scratchReady(st) || !splitOperand(st, a, &x, true) || !splitOperand(st, b, &y, true)) return;
    CodeValue* t = quadSum(st);
    if (subtract) {
        emitTwoDiff(st, t, x.hi, y.hi, quadScratch(st));
        emitSub(st, part(r, 0), x.lo, y.lo);
    } else {
        emitTwoSum(st, t, x.hi, y.hi, quadScratch(st));
        emitAdd(st, part(r, 0), x.lo, y.lo);
    }
    emitAdd(st, part(t, 1), part(t, 1), part(r, 0));
    emitQuickTwoSum(st, r, part(t, 0), part(t, 1));
}

void emitDoubleDoubleMul(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    auto fold = [&](Number* n) { return foldBinary(st, Op::Mul, numberOf(a), numberOf(b), false, true, n); };
    if (assignFolded(st, r, isConstant(a) && isConstant(b), fold)) return;
    Split x, y;
    if (!scratchReady(st) || !splitOperand(st, a, &x, true) || !splitOperand(st, b, &y, true)) return;
    CodeValue* t = quadSum(st);
    emitTwoProd(st, t, x.hi, y.hi);
    // Cross terms; a low part known to be zero adds nothing.
    if (!isZeroConstant(y.lo)) emitFma(st, part(t, 1), x.hi, y.lo, part(t, 1));
    if (!isZeroConstant(x.lo)) emitFma(st, part(t, 1), x.lo, y.hi, part(t, 1));
    emitQuickTwoSum(st, r, part(t, 0), part(t, 1));
}

void emitDoubleDoubleFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                         const CodeValue* c) {
    auto fold = [&](Number* n) { return foldFma(st, numberOf(a), numberOf(b), numberOf(c), false, true, n); };
    if (assignFolded(st, r, isConstant(a) && isConstant(b) && isConstant(c), fold)) return;
    if (!scratchReady(st)) return;
    emitDoubleDoubleMul(st, quadProduct(st), a, b);
    emitAssign(st, quadCopy(st), quadProduct(st));
    emitDoubleDoubleAddSub(st, r, quadCopy(st), c, false);
}

// q1 = a.hi / b.hi; p = a - q1 * b; q2 = p.hi / b.hi; r = quickTwoSum(q1, q2).
// r is written only at the end, so it may be an operand.
void emitDoubleDoubleDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {
    auto fold = [&](Number* n) { return foldBinary(st, Op::Div, numberOf(a), numberOf(b), false, true, n); };
    if (assignFolded(st, r, isConstant(a) && isConstant(b), fold)) return;
    Split x, y;
    if (!scratchReady(st) || !splitOperand(st, a, &x, true) || !splitOperand(st, b, &y, true)) return;
    if (isConstant(y.hi) && gen::asReal(gen::numberOf(y.hi)) == 0) {
        refuse(st);
        return;
    }
    CodeValue* q = quadQuotient(st);
    CodeValue* p = quadCopy(st);
    emitDiv(st, part(q, 0), x.hi, y.hi);
    emitDoubleDoubleMul(st, p, part(q, 0), b);
    emitDoubleDoubleAddSub(st, p, a, p, true);
    emitDiv(st, part(q, 1), part(p, 0), y.hi);
    emitQuickTwoSum(st, r, part(q, 0), part(q, 1));
}

CodeValue* doubleDoubleProductScratch(KernelGenState* st) {
    return scratchReady(st) ? quadProduct(st) : nullptr;
}

void emitDoubleDoubleAssign(KernelGenState* st, CodeValue* r, const CodeValue* a, bool negate) {
    // A plain double variable has no low part to take: the caller must say
    // how it becomes double-double.
    Split x;
    if (!splitOperand(st, a, &x, false)) return;
    for (int i = 0; i < 2; i++) {
        const CodeValue* source = i == 0 ? x.hi : x.lo;
        if (negate) emitNegate(st, part(r, i), source);
        else emitAssign(st, part(r, i), source);
    }
}

}  // namespace gen

}  // namespace spekt::internal
