// The multiplication step of a convolution kernel (the last axis's first
// kernel): between the forward and the inverse stages, every register is
// multiplied by the caller's kernel spectrum in kernel_obj.
//
// Register k + f*registersPerThread holds component f of the element at
// position L + k*n of the thread's sequence (L the thread's index along the
// transform, n the threads along it). The kernel element of that register is
// at the index the element has in the data layout (the output strides of
// the kernel, which are the buffer's), in the block of its slot: slot
// kernelSlotOf(j, i) of output j and input i (core/convolution_layout.h),
// kernelSlotCount slots per kernel index, or per batch entry when there is
// one kernel.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Output component j of every register becomes sum_i K[j, i] * x_i (x_i
// conjugated with convolutionConjugate, the sum scaled to unit magnitude
// with normalizeConvolution), for kernel index `kernelIndex` of the state.
void emitKernelMultiplication(KernelGenState* st, int type);

}  // namespace spekt::internal
