// Twiddle step between the kernels of an axis split over several kernels.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Multiplies every element the thread holds by its inter-kernel twiddle, in
// registers or in sdata. Called before the stages (side 0) and after them
// (side 1); only one side writes: before the stages for an inverse pass
// without reordering, after them otherwise. Nothing for variant 0 or for
// the first kernel of an axis (uploadStride < 2).
void emitUploadTwiddle(KernelGenState* st, int variant, int side);

}  // namespace spekt::internal
