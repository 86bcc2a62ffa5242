#pragma once
// Writes the complete OpenCL C source of one main kernel, "Spekt_main", into
// the code buffer of its generator record: prologue (pragmas, constant tables,
// conversion functions, the PushConsts type), the signature in the argument
// order the dispatch binds, shared memory, locals, the body (read, stages,
// write) and the closing brace.

#include <cstdint>

typedef uint32_t ResultCode;
struct KernelGenState;

// The planner calls this once per kernel after it filled the kernel's
// parameters, ran the precision setup and named the built-ins. `type` is the
// kernel type code; its last digit selects the memory layout. Returns the
// generator status: 0, or the first error (1 allocation, 2 code buffer full,
// 3 formatting, 6 unsupported operand types).
ResultCode assembleKernel(KernelGenState* st, int type);
