#pragma once
// Which buffer a kernel reads and which it writes. The dispatch binds the
// buffers by these rules, and the per-kernel setup uses the same rules for
// the strides and block sizes of the buffers a kernel will see, so the two
// can never disagree. Pure: no device, no records beyond the query.

#include <cstdint>

namespace spekt::internal {


enum class BufferRole : uint8_t { Buffer, Temp, Input, Output };

// Everything the rules look at for one kernel.
struct RoleQuery {
    int inverse;          // rule set: 1 for the inverse plan's kernels
    uint64_t axis;         // the axis the kernel transforms
    uint64_t upload;       // position on the axis; the first kernel dispatched is uploadCount - 1
    uint64_t uploadCount;  // the number of uploads of the axis
    int uploadsAscending;  // the first kernel dispatched is upload 0 instead (core/upload_order.h)
    uint64_t chainIndex;  // 0 first chain, 1 second chain of a Bluestein axis
    int kernelInverse;    // the kernel's own inverse flag
    int reorderActive;
    int usesBluestein;
    int multiKernelReal;
    int planHasExtraRealKernel;
    uint64_t firstAxis, lastAxis, dimensionCount;
    uint64_t kernelCount;  // convolution kernels (outputs)
    int separateInput, separateOutput, inverseToInput, convolution;
};

BufferRole chooseInputRole(const RoleQuery& q);
BufferRole chooseOutputRole(const RoleQuery& q);
// The extra real-to-complex kernel of axis 0 (upload 0, so first and final).
void chooseExtraKernelRoles(const RoleQuery& q, BufferRole* input, BufferRole* output);

// Name of a role as the buffer-role printout writes it ("buffer", ...).
const char* bufferRoleName(BufferRole role);

}  // namespace spekt::internal
