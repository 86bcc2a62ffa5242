// The generator core: text buffer, values, names and declarations.
//
// Every operation takes the KernelGenState first and does nothing while
// `status` is non-zero, so a generator can run to its end and the first error
// survives as the kernel's result.
#pragma once

#include <cstdint>

#include "core/host_quad.h"
#include "core/code_value.h"
#include "core/kernel_gen_state.h"

namespace spekt::internal {


// ---- status and text (the only place kernel text is appended) ----

// Keeps the first non-zero status; later calls change nothing.
void setStatus(KernelGenState* st, int32_t status);

// Allocates `code` with codeCapacity bytes (status 1 on failure) and empties it.
void allocateCodeBuffer(KernelGenState* st);
// Frees `code` (also when status is set).
void releaseCodeBuffer(KernelGenState* st);

// Appends tempText (tempLength characters) to code: status 2 when the
// fragment and its terminating zero do not fit, status 3 for a negative length.
void appendText(KernelGenState* st);

// Formats one fragment into tempText and appends it. Status 3 when formatting
// fails or the fragment does not fit in tempText. All kernel text goes through
// this function (the emitters included); generators never call printf-like
// functions on kernel text themselves.
void appendFormatted(KernelGenState* st, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Appends the operand `a` as written inside a statement whose destination is
// `result`: a name (with a conversion when precisions differ), or a literal
// with the result's suffix. Needs only the type of `result`.
void appendOperand(KernelGenState* st, const CodeValue* result, const CodeValue* a);

// ---- values ----

// Gives a value of kind 1-3 a zero-filled name buffer of `nameBytes` and, for
// kinds 0 and 1 with parts, allocates and types its parts recursively (each
// part with a 50-byte name buffer when named). A value that already has its
// buffers is left alone. Set `type` before calling.
void allocateValue(KernelGenState* st, CodeValue* v, int32_t nameBytes = kValueNameBytes);
// Writes `text` as the name and derives the part names ("%s.x", "%s.y").
// Status 6 for constants and for names that do not fit.
void setValueName(KernelGenState* st, CodeValue* v, const char* text);
// Variables of one code: copies names; constants of one code: copies numbers.
void copyValue(KernelGenState* st, CodeValue* dst, const CodeValue* src);
// Double-double view of `src` (a variable, a double-double value, or a real
// constant which becomes high = number, low = 0).
void promoteToDoubleDouble(KernelGenState* st, CodeValue* dst, const CodeValue* src);
// Frees the name buffer and parts and empties the record (runs whatever the status).
void releaseValue(CodeValue* v);
// Releases `count` values of an array and the array itself; sets *array to null.
void releaseValueArray(CodeValue** array, int64_t count);
// Exchanges names (variables) or numbers (constants), parts recursively.
void swapValues(KernelGenState* st, CodeValue* a, CodeValue* b);
// After the call register k carries what register permutation[k] carried
// before. Works on st->loc when `values` is null, else on `values`.
void permuteRegisters(KernelGenState* st, const int64_t* permutation, int64_t count,
                      CodeValue* values = nullptr);

// ---- constants ----

void setIntConstant(CodeValue* v, int64_t value, int32_t type = 31);
// A real or complex-part constant of code `type` (shape 2). Double-double
// constants get parts: high = value rounded to double, low = the remainder,
// so a long-double value keeps its extra bits.
void setRealConstant(KernelGenState* st, CodeValue* v, int32_t type, long double value);
// A real constant of code `type` read from a decimal text: with strtold, or
// in quadruple precision for double-double codes (the named long constants).
void setRealConstantText(KernelGenState* st, CodeValue* v, int32_t type, const char* decimal);
// A complex constant of code `type` (shape 3) with the two numbers.
void setComplexConstant(KernelGenState* st, CodeValue* v, int32_t type, long double x, long double y);
// The same from host pairs computed in quadruple precision: double-double
// codes keep high and low part, every other code the high part.
void setRealConstantPair(KernelGenState* st, CodeValue* v, int32_t type, HighLow value);
void setComplexConstantPair(KernelGenState* st, CodeValue* v, int32_t type, HighLow x, HighLow y);
// The real code of the immediates a body generator writes: double, or
// double-double in double-double kernels so the constants keep their low
// parts (complex immediates: this code + 1).
int32_t immediateRealType(const KernelGenState* st);

// ---- types and names ----

// The type-name record for the shape and precision of `type`; status 6 (and
// a record with an empty name) for shapes or precisions outside the table.
const CodeValue* lookupTypeName(KernelGenState* st, int32_t type);
// How a buffer element of `type` is read and written when it is not by
// element: the load ("f(index, buffer)") and store ("f(value, index,
// buffer)") functions, or null for an ordinary element access. Half memory
// goes through vload_half/vstore_half, so it needs no cl_khr_fp16.
struct PackedAccess {
    const char* load;
    const char* store;
};
const PackedAccess* packedAccessOf(int32_t type);
// The element type a buffer of `type` is declared with: the real type of the
// precision for packed memory, else the type itself.
const char* bufferElementText(KernelGenState* st, int32_t type);
// Literal suffix for a destination of `type`: "h"/"f"/"" for reals and
// complex values, "" for integers.
const char* literalSuffix(const KernelGenState* st, int32_t type);

// Fills the type-name records and qualifiers, then the compute and memory
// types and the index types, from the precision choice and the kernel's
// axisId, uploadId, uploadCount, inverse, reorderActive and wideIndexing.
void setupPrecision(KernelGenState* st, const PrecisionChoice& choice);

// Allocates tempText and names the buffers, work-item expressions and
// push-constant values. Needs the precision setup, groupSize, groupIdSwap,
// the push-constant flags and the Rader records.
void nameBuiltins(KernelGenState* st);

// Writes the definition of the double-double complex type,
// "struct pf_quad2 {\ndouble2 x;\ndouble2 y;\n};\n" (a plain struct
// definition: a typedef without a name would name nothing).
void emitDoubleDoubleType(KernelGenState* st);

// Sets the name and writes "%s %s;\n" (type text, name).
void declareVariable(KernelGenState* st, CodeValue* v, const char* name);
// Writes "<name> = 0;" / "<name> = 0.0<suffix>;" for every leaf part of a
// variable; constants get the number 0.
void zeroInitialize(KernelGenState* st, CodeValue* v);

// Declares and zero-initialises the local variables of a main kernel of
// kernel `type`, in the fixed order (registers, temporaries, index values...).
void declareKernelLocals(KernelGenState* st, int64_t type);
// The shorter set of the separate even-length real-to-complex kernel.
void declareRealKernelLocals(KernelGenState* st);

// Frees every value the core allocated (type names, built-ins, locals,
// tempText), whatever the status. `code` is left for compilation.
void releaseCoreValues(KernelGenState* st);

}  // namespace spekt::internal
