// Index pieces shared by the contiguous and strided memory generators.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// A side (read 0, write 1) is special when it has a zero region, a prefix
// limit on a multi-kernel axis, or belongs to a kernel kind that remaps its
// indices; special sides test every element and compute its index afresh.
bool sideIsSpecial(const KernelGenState* st, int direction, int type);
// The side has a zero region or a prefix limit (shared memory is cleared first).
bool sideHasZeroRegion(const KernelGenState* st, int direction);
// Elements along the axis that the side touches.
int64_t sideLength(const KernelGenState* st, int direction);
// The side's prefix limit (the data before Bluestein's padding), or 0 when
// the side has none.
int64_t sidePrefixLimit(const KernelGenState* st, int direction);

// Opens the block that skips the zero region (and, on multi-kernel axes, the
// part beyond the prefix limit) of the transformed axis for position `index`.
// Returns whether a block was opened; pass that to emitZeroPadClose.
bool emitZeroPadOpen(KernelGenState* st, int direction, const CodeValue* index);
void emitZeroPadClose(KernelGenState* st, bool opened);

// The zero region of data dimension `dimension` applies to this kernel.
bool dimensionHasZeroRegion(const KernelGenState* st, int64_t dimension);
// Switches the thread off (disableThreads = 0) when `coordinate` lies in the
// zero region of data dimension `dimension`, and makes later memory statements
// test disableThreads.
void emitOtherDimensionCheck(KernelGenState* st, const CodeValue* coordinate, int64_t dimension);

// shiftZ += the offset of the work item's sequence in the higher dimensions,
// its component and batch, and the buffer offset of the side. checkDimensions
// adds the zero-region checks of the dimensions it walks.
void emitHigherDimensionOffsets(KernelGenState* st, int direction, bool checkDimensions);

// The write side must recompute its offsets: strides or offsets differ from
// the read side's, or the kernel convolves.
bool outputLayoutDiffers(const KernelGenState* st);

}  // namespace spekt::internal
