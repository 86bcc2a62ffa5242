#pragma once
// precisionHalfMemoryOnly keeps half values only at the ends of a direction:
// the kernel that reads half and writes single values writes twice the
// bytes it reads (the narrowing kernel of the inverse half of them), so in
// one buffer the writes of a work group land on input of other groups that
// may not have read it yet. Such a kernel is sound in place only when one
// work group does all of it.

#include "spekt/spekt.h"

namespace spekt::internal {


// kResultHalfMemoryOnlyInPlace when a kernel of either plan reads and writes
// memory of different precisions in the same buffer with several work
// groups; 0 otherwise. Runs after the kernels are set up.
ResultCode checkHalfEndsOutOfPlace(TransformApp* app);

}  // namespace spekt::internal
