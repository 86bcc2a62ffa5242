// Twiddles of the even-length type-IV transform (N = 2L) into `mult`: from
// the table regions at cosineLutOffset (angle pi i / N, i <= L/2 + 1) and
// cosineLutOffset2 (angle -pi (2i+1) / (4N), i < L), or computed. They use
// tempInt, angle and w as scratch.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// mult = e^{i pi k / N} for element k < L.
void emitCosineFourPreTwiddle(KernelGenState* st, int64_t L, const CodeValue* k);
// mult = e^{i pi (4k+1) / (4N)} for element k < L.
void emitCosineFourPostTwiddle(KernelGenState* st, int64_t L, const CodeValue* k);

}  // namespace spekt::internal
