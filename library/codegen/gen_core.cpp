/*
 * Gives the text, value and setup functions of the generator core empty bodies: the state, the
 * code buffer and the values passed in stay exactly as the caller left them. Only the two lookups
 * return something, and both results can be used without a null check.
 */
#include "codegen/gen_core.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies; the implementation replaces them.

void setStatus(KernelGenState* st, int32_t status) {}
void allocateCodeBuffer(KernelGenState* st) {}
void releaseCodeBuffer(KernelGenState* st) {}
void appendText(KernelGenState* st) {}
void appendFormatted(KernelGenState* st, const char* format, ...) {}
void appendOperand(KernelGenState* st, const CodeValue* result, const CodeValue* a) {}
// Nothing is allocated here and releaseValue frees nothing, so the pair stays balanced in whatever
// order it is called.
void allocateValue(KernelGenState* st, CodeValue* v, int32_t nameBytes) {}
void setValueName(KernelGenState* st, CodeValue* v, const char* text) {}
void copyValue(KernelGenState* st, CodeValue* dst, const CodeValue* src) {}
void promoteToDoubleDouble(KernelGenState* st, CodeValue* dst, const CodeValue* src) {}
void releaseValue(CodeValue* v) {}
void releaseValueArray(CodeValue** array, int64_t count) {}
void swapValues(KernelGenState* st, CodeValue* a, CodeValue* b) {}
void permuteRegisters(KernelGenState* st, const int64_t* permutation, int64_t count,
                      CodeValue* values) {}
void setIntConstant(CodeValue* v, int64_t value, int32_t type) {}
void setRealConstant(KernelGenState* st, CodeValue* v, int32_t type, long double value) {}
void setRealConstantText(KernelGenState* st, CodeValue* v, int32_t type, const char* decimal) {}
void setComplexConstant(KernelGenState* st, CodeValue* v, int32_t type, long double x, long double y) {}
// Every call returns the address of the same function-local static, which lives until the program
// ends; the caller must not release it.
const CodeValue* lookupTypeName(KernelGenState* st, int32_t type) { static CodeValue empty{}; return &empty; }
// The string literal has static storage, so the pointer stays valid and is not the caller's to
// free.
const char* literalSuffix(const KernelGenState* st, int32_t type) { return ""; }
void setupPrecision(KernelGenState* st, const PrecisionChoice& choice) {}
void nameBuiltins(KernelGenState* st) {}
void declareVariable(KernelGenState* st, CodeValue* v, const char* name) {}
void zeroInitialize(KernelGenState* st, CodeValue* v) {}
void declareKernelLocals(KernelGenState* st, int64_t type) {}
void declareRealKernelLocals(KernelGenState* st) {}
void releaseCoreValues(KernelGenState* st) {}
