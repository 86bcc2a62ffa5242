#pragma once
// Writes the complete OpenCL C source of one main kernel, "Spekt_main", into
// the code buffer of its generator record: prologue (pragmas, constant tables,
// conversion functions, the PushConsts type), the signature in the argument
// order the dispatch binds, shared memory, locals, the body (read, stages,
// write) and the closing brace.

#include <cstdint>

namespace spekt::internal {


typedef uint32_t ResultCode;
struct KernelGenState;

// The planner calls this once per kernel after it filled the kernel's
// parameters, ran the precision setup and named the built-ins. `type` is the
// kernel type code; its last digit selects the memory layout. Returns the
// generator status: 0, or the first error (1 allocation, 2 code buffer full,
// 3 formatting, 6 unsupported operand types).
ResultCode assembleKernel(KernelGenState* st, int type);

// Prologue pieces, also used by the separate real-to-complex kernel.
// Extension pragmas: fp64 for double and double-double compute (and wide
// indexing), fp16 when any type of the kernel is half.
void emitExtensionPragmas(KernelGenState* st);
// With Rader stages: per prime the "g_pow_%d" table of generator powers
// (raderPowMode 1) and, with raderKernelsInConstants, the real and imaginary
// Rader kernel tables, as __constant arrays.
void emitRaderConstantTables(KernelGenState* st);
// "struct pf_quad2" when any type of the kernel is double-double.
void emitDoubleDoubleTypeWhenUsed(KernelGenState* st);
// The conversion functions between compute and memory precision, named as
// the emitters call them (conv_float2, conv_half2, conv_double2_to_pf_quad2...).
void emitConversionFunctions(KernelGenState* st);
// The "PushConsts" type with the members the kernel declares (64-bit with
// wide indexing, matching the 8-byte entries the dispatch writes), and the
// renaming of those values to "consts.<name>".
void emitPushConstantStruct(KernelGenState* st);
// "__kernel ... void Spekt_main (...) {" in the argument order the dispatch
// binds, then the shared-memory declaration. variant: 0 contiguous layout,
// 1 or 2 strided.
void emitKernelSignature(KernelGenState* st, int variant);
// "__kernel ... void Spekt_main_R2C (inputs, outputs[, twiddleLUT][, consts]) {"
// of the separate even-length real-to-complex kernel.
void emitRealKernelSignature(KernelGenState* st);
// Chooses the shared-memory strides of the variant and declares sdata.
void emitSharedMemory(KernelGenState* st, int variant);

}  // namespace spekt::internal
