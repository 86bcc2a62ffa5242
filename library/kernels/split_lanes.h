// A later kernel of a split complex axis 0 with W neighbouring sequences per
// work-item as vector lanes (planner: splitLanes). Element m of sequence s
// lies at s + m * uploadStride, so the W sequences of a vector are W
// consecutive complex values: every load and store of the buffers is one
// whole vector, and every butterfly runs on all W sequences at once. The
// group's items share its sequences and run Stockham stages between two
// pairs of shared planes (real and imaginary parts apart); the twiddles of a
// stage are the same in every lane (one table entry, broadcast), those
// between the kernels come as one vector per element after the last stage.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Read, every stage, the twiddle step and write of the kernel.
void emitSplitLanesTransform(KernelGenState* st);
// shiftZ = the offsets of dimension 1 and above on the side of `direction`
// (group id Y and the higher dimensions), as the lane kernels of split axes
// add them to their element 0.
void emitSplitRowOffset(KernelGenState* st, int direction);

}  // namespace spekt::internal
