/*
 * Gives the arithmetic, control-flow and double-double emitters empty bodies, so a call returns at
 * once without appending text, changing the result value or touching the status. No parameter is
 * read, which is why the unused-parameter warning is switched off for the code below. The calls do
 * not depend on one another, and no order among them is needed here.
 */
#include "codegen/emitters.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies; the implementation replaces them.

void emitAssign(KernelGenState* st, CodeValue* r, const CodeValue* a) {}
void emitAdd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
void emitSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
// The scratch value is not read, so a null pointer, as emitTwoProd in the double-double code
// passes, is accepted.
void emitMul(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             CodeValue* scratch) {}
void emitFma(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
             const CodeValue* c) {}
void emitDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
void emitCeilDiv(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
void emitMod(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
void emitNegate(KernelGenState* st, CodeValue* r, const CodeValue* a) {}
void emitConjugate(KernelGenState* st, CodeValue* r, const CodeValue* a) {}
void emitAddTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch) {}
void emitSubTimesI(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                   CodeValue* scratch) {}
void emitIncrement(KernelGenState* st, CodeValue* r) {}
void emitSinCos(KernelGenState* st, CodeValue* r, const CodeValue* angle) {}
// The comparisons open no block and emitEnd closes none, so a BlockGuard around them leaves the
// braces balanced.
void emitIfEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitIfNotEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitIfLess(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitIfLessEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitIfGreater(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitIfGreaterEqual(KernelGenState* st, const CodeValue* a, const CodeValue* b) {}
void emitElse(KernelGenState* st) {}
void emitEnd(KernelGenState* st) {}
void emitBarrier(KernelGenState* st) {}
// The four building blocks do not look at the parts of r, and s may be any pointer here.
void emitTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                CodeValue* s) {}
void emitTwoDiff(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                 CodeValue* s) {}
void emitQuickTwoSum(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
void emitTwoProd(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b) {}
