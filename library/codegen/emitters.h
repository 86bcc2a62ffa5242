// Expression and control-flow emitters.
//
// Every emitter has one shape: it does nothing while `status` is non-zero;
// when the result `r` is a constant it folds the operands and writes nothing;
// otherwise it writes one or more complete statements ending in ";\n".
// Complex and double-double values are split into their parts. Operands are
// written by the rules of appendOperand (names with precision conversions,
// literals with the result's suffix).
//
// Typical use in a generator:
//     CodeValue half{};
//     setRealConstant(st, &half, st->realType, 0.5L);
//     emitMul(st, &st->temp[1], &st->temp[1], &half, &st->loc_0);  // temp_1 = temp_1 * 0.5
//     emitIfLess(st, &st->inoutID, &st->transformLength);
//     {
//         BlockGuard block(st);                                     // writes "}\n" at scope end
//         emitAdd(st, &st->temp[0], &st->temp[0], &st->temp[1]);
//     }
#pragma once

#include "core/code_value.h"
#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"

namespace spekt::internal {


// r = a
void emitAssign(KernelGenState* st, CodeValue* r, const CodeValue* a);
// r = a + b
void emitAdd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
// r = a - b
void emitSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
// r = a * b; complex x complex goes through `scratch` (a complex variable, may
// be null when r is not an operand) whenever r has the name of a variable operand.
void emitMul(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             CodeValue* scratch);
// r = fma(a, b, c)
void emitFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             const CodeValue* c);
// r = a / b (b real)
void emitDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
// r = ceil(a / b)
void emitCeilDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
// r = a % b (integers only)
void emitMod(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
// r = -a
void emitNegate(KernelGenState* st, CodeValue* r, const CodeValue* a);
// r.x = a.x (only when names differ); r.y = -a.y
void emitConjugate(KernelGenState* st, CodeValue* r, const CodeValue* a);
// r = a + i*b, through scratch
void emitAddTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch);
// r = a - i*b, through scratch
void emitSubTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch);
// r = r + 1
void emitIncrement(KernelGenState* st, CodeValue* r);
// r.x = cos(angle); r.y = sin(angle)
void emitSinCos(KernelGenState* st, CodeValue* r, const CodeValue* angle);
// r = rsqrt(a) (real values)
void emitReciprocalSqrt(KernelGenState* st, CodeValue* r, const CodeValue* a);

// Comparisons open a block "if (...) {\n"; close it with emitEnd (or BlockGuard).
void emitIfEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b);
void emitIfNotEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b);
void emitIfLess(KernelGenState* st, const CodeValue* a, const CodeValue* b);
void emitIfLessEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b);
void emitIfGreater(KernelGenState* st, const CodeValue* a, const CodeValue* b);
void emitIfGreaterEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b);
// "}else{\n"
void emitElse(KernelGenState* st);
// "}\n"
void emitEnd(KernelGenState* st);
// "barrier(CLK_LOCAL_MEM_FENCE);\n\n"
void emitBarrier(KernelGenState* st);
// The same with the global-memory fence as well, for kernels whose work-items
// write global addresses that other work-items of the group have read.
void emitGlobalBarrier(KernelGenState* st);

// Double-double building blocks (r double-double real or complex; a, b double
// parts or constants; s a double scratch).
void emitTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                CodeValue* s);
void emitTwoDiff(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                 CodeValue* s);
void emitQuickTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);
void emitTwoProd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b);

// Closes the block opened just before it when it leaves scope, so blocks pair
// by construction; `opened` false (a block opened only on some condition that
// did not hold) closes nothing. Safe after an error: emitEnd does nothing then.
class BlockGuard {
public:
    explicit BlockGuard(KernelGenState* st, bool opened = true) : st_(st), opened_(opened) {}
    ~BlockGuard() {
        if (opened_) emitEnd(st_);
    }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;

private:
    KernelGenState* st_;
    bool opened_;
};

}  // namespace spekt::internal
