// Global and shared memory access of the generated kernels.
//
// The whole read at the start of a pass and the whole write at its end, and
// the single-statement accesses the other body generators use (the
// butterflies read twiddles with emitGlobalLoad, the stages move registers
// through sdata with emitSharedStore / emitSharedLoad). Every access writes
// through the generator core, so the status rules hold: nothing is written
// once `status` is non-zero.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

// Direction argument of the whole-kernel read and write.
constexpr int kMemoryRead = 0;
constexpr int kMemoryWrite = 1;

// Whole read (direction 0) or write (1) of a kernel whose type ends in 0:
// the transform's elements lie contiguously in memory.
void emitContiguousReadWrite(KernelGenState* st, int direction, int type);
// Whole read or write of a kernel whose type ends in 1 or 2: the transform
// runs across memory with a stride, neighbouring transforms side by side.
void emitStridedReadWrite(KernelGenState* st, int direction, int type);

// r = buffer[index], converted from the buffer's element precision to r's.
// Buffers given in several blocks are addressed block by block.
void emitGlobalLoad(KernelGenState* st, CodeValue* r, const CodeValue* buffer,
                    const CodeValue* index);
// buffer[index] = value, converted to the buffer's element precision.
void emitGlobalStore(KernelGenState* st, const CodeValue* buffer, const CodeValue* index,
                     const CodeValue* value);

// sdata[sharedIndex] = buffer[index] and buffer[index] = sdata[sharedIndex],
// with the precision conversion between memory and compute types.
void emitGlobalToShared(KernelGenState* st, const CodeValue* sharedIndex, const CodeValue* buffer,
                        const CodeValue* index);
void emitSharedToGlobal(KernelGenState* st, const CodeValue* buffer, const CodeValue* index,
                        const CodeValue* sharedIndex);

// sdata[index] = value (two planes when shared memory splits complex values).
void emitSharedStore(KernelGenState* st, const CodeValue* index, const CodeValue* value);
// r = sdata[index].
void emitSharedLoad(KernelGenState* st, CodeValue* r, const CodeValue* index);
// One part (0: x, 1: y) of a shared element: sdata[index].x = value, r = sdata[index].y.
void emitSharedStorePart(KernelGenState* st, const CodeValue* index, int part, const CodeValue* value);
void emitSharedLoadPart(KernelGenState* st, CodeValue* r, const CodeValue* index, int part);
// Zeroes one shared element (index: an integer variable or constant).
void emitSharedZero(KernelGenState* st, const CodeValue* index);
// Zeroes the whole shared array, spread over the threads of the group.
void emitSharedClear(KernelGenState* st);

}  // namespace spekt::internal
