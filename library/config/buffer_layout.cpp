#include "config/buffer_layout.h"

#include "core/convolution_layout.h"
#include "core/element_sizes.h"
#include "core/integer_math.h"

namespace spekt::internal {


namespace {

bool realToReal(const TransformConfig& c) { return c.cosineTransformType != 0 || c.sineTransformType != 0; }

// Real elements: every element of a cosine or sine transform, and the real
// side of a real-to-complex transform when it has a buffer of its own.
bool holdsReals(const TransformConfig& c, DataBuffer b) {
    if (b == DataBuffer::Kernel) return false;
    return realToReal(c) || (b == DataBuffer::Input && c.realToComplex);
}

// Elements of one row along axis 0.
uint64_t rowElements(const TransformConfig& c, DataBuffer b) {
    uint64_t n0 = c.axisLength[0];
    if (holdsReals(c, b) || !c.realToComplex) return n0;
    return n0 / 2 + 1;
}

const uint64_t* stridesOf(const TransformConfig& c, DataBuffer b) {
    if (b == DataBuffer::Input) return c.inputBufferStride;
    if (b == DataBuffer::Output) return c.outputBufferStride;
    return c.bufferStride;
}

// Sequences stored one after the other at the last stride: components times
// batch entries (times the kernels or outputs of a convolution); the kernel
// buffer holds its slots per kernel, or per batch entry with one kernel.
uint64_t sequenceCount(const TransformConfig& c, DataBuffer b) {
    uint64_t components = c.componentCount > 0 ? c.componentCount : 1;
    uint64_t batch = c.batchCount > 0 ? c.batchCount : 1;
    uint64_t kernels = c.kernelCount > 0 ? c.kernelCount : 1;
    if (b == DataBuffer::Kernel) {
        uint64_t slots = kernelSlotCount(c.convolutionComponents, components, c.kernelSymmetric != 0);
        return saturatingMul(slots, kernels > 1 ? kernels : batch);
    }
    // A convolution's outputs, one per kernel; a separate input holds only its batch.
    if (c.convolution && kernels > batch && b != DataBuffer::Input) batch = kernels;
    return saturatingMul(components, batch);
}

DataBuffer effectiveBuffer(const TransformConfig& c, DataBuffer b) {
    return dataBufferInUse(c, b) ? b : DataBuffer::Main;
}

}  // namespace

bool dataBufferInUse(const TransformConfig& c, DataBuffer b) {
    switch (b) {
        case DataBuffer::Input: return c.separateInputBuffer != 0;
        case DataBuffer::Output: return c.separateOutputBuffer != 0;
        case DataBuffer::Kernel: return c.convolution != 0;
        case DataBuffer::Main: break;
    }
    return true;
}

uint64_t dataElementBytes(const TransformConfig& c, DataBuffer b) {
    b = effectiveBuffer(c, b);
    // Half precision only in memory keeps its intermediate results in single;
    // a separate input buffer holds only half values when the inverse does
    // not read its single-precision spectrum from it.
    const bool halfOnly = b == DataBuffer::Input && (c.inverseToInputBuffer || c.forwardOnly);
    const bool singleBetween = c.precisionHalf && c.precisionHalfMemoryOnly && !halfOnly;
    uint64_t scalar = singleBetween ? 4 : storageScalarBytes(c);
    if (holdsReals(c, b)) return scalar;
    // The complex side of an in-place real transform also holds the reals.
    return 2 * scalar;
}

uint64_t dataBufferOffset(const TransformConfig& c, DataBuffer b) {
    switch (effectiveBuffer(c, b)) {
        case DataBuffer::Input: return c.inputBufferOffset;
        case DataBuffer::Output: return c.outputBufferOffset;
        case DataBuffer::Kernel: return c.kernelBufferOffset;
        case DataBuffer::Main: break;
    }
    return c.bufferOffset;
}

uint64_t dataAddressedBytes(const TransformConfig& c, DataBuffer b) {
    b = effectiveBuffer(c, b);
    const uint64_t* S = stridesOf(c, b);
    uint64_t dims = c.dimensionCount < 1 ? 1 : (c.dimensionCount > 4 ? 4 : c.dimensionCount);
    // Index of the last element + 1: the row, then every higher dimension
    // and every further sequence at its stride.
    uint64_t elements = rowElements(c, b);
    for (uint64_t k = 1; k < dims; k++) {
        uint64_t n = c.axisLength[k] > 0 ? c.axisLength[k] : 1;
        elements = saturatingAdd(elements, saturatingMul(n - 1, S[k - 1]));
    }
    elements = saturatingAdd(elements, saturatingMul(sequenceCount(c, b) - 1, S[dims - 1]));
    return saturatingAdd(dataBufferOffset(c, b), saturatingMul(elements, dataElementBytes(c, b)));
}

uint64_t dataLargestStride(const TransformConfig& c, DataBuffer b) {
    const uint64_t* S = stridesOf(c, effectiveBuffer(c, b));
    uint64_t dims = c.dimensionCount < 1 ? 1 : (c.dimensionCount > 4 ? 4 : c.dimensionCount);
    uint64_t largest = 0;
    for (uint64_t k = 0; k < dims; k++) largest = S[k] > largest ? S[k] : largest;
    return largest;
}

ResultCode dataBufferTooSmallCode(DataBuffer b) {
    switch (b) {
        case DataBuffer::Input: return kResultInputBufferTooSmall;
        case DataBuffer::Output: return kResultOutputBufferTooSmall;
        case DataBuffer::Kernel: return kResultKernelBufferTooSmall;
        case DataBuffer::Main: break;
    }
    return kResultBufferTooSmall;
}

uint64_t tempElementBytes(const TransformConfig& c) { return computeComplexBytes(c); }

}  // namespace spekt::internal
