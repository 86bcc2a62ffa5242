// The bytes each caller buffer must hold: its offset plus the highest
// element the configured layout addresses (lengths, strides, batch,
// components), counted in the widest element any kernel keeps there. The
// configuration compares the given buffer sizes with it, the dispatch the
// sizes of the cl_mem objects it binds.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

namespace spekt::internal {


// The caller's buffers that follow the configured layout (the temporary
// buffer follows the plan instead).
enum class DataBuffer : uint8_t { Main, Input, Output, Kernel };

// Whether the configuration uses the buffer as a buffer of its own: the
// main buffer always, the input and output buffers when separate, the
// kernel buffer with convolution.
bool dataBufferInUse(const TransformConfig& c, DataBuffer b);

// Bytes of the widest element a kernel reads or writes in the buffer; every
// kernel's element size divides it.
uint64_t dataElementBytes(const TransformConfig& c, DataBuffer b);

uint64_t dataBufferOffset(const TransformConfig& c, DataBuffer b);

// Offset plus the addressed bytes, saturating at the largest value. An
// input or output that is not separate is the main buffer.
uint64_t dataAddressedBytes(const TransformConfig& c, DataBuffer b);

// The largest of the buffer's strides in use (dimensions 1 to
// dimensionCount - 1, then the sequences), in elements.
uint64_t dataLargestStride(const TransformConfig& c, DataBuffer b);

// The result code that names the buffer when it is too small.
ResultCode dataBufferTooSmallCode(DataBuffer b);

// The temporary buffer holds compute-type complex values.
uint64_t tempElementBytes(const TransformConfig& c);

}  // namespace spekt::internal
