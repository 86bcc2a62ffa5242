// Dispatch internals: the kernel schedule of one direction, the work-group
// counts of one kernel and the push-constant block. dispatchTransform
// (spekt.h) is built from these; tests call them on hand-made records.
#ifndef SPEKT_INTERFACE_DISPATCH_H
#define SPEKT_INTERFACE_DISPATCH_H

#include <cstdint>

#include "interface/app_records.h"
#include "interface/spekt.h"

enum class KernelChain : uint8_t { First, Second, Extra };

// One kernel of a dispatch, in queue order.
struct ScheduledKernel {
    DirectionPlan* plan;
    AxisUpload* upload;
    uint64_t axis;
    uint64_t uploadIndex;
    KernelChain chain;
    int inverse;                 // rule set of the kernel's plan (1 for the inverse plan)
    int convolutionInversePart;  // inverse kernels run inside a forward convolution dispatch
};

// Room for every kernel of both plans: 4 axes of 3 uploads and a second
// chain each, plus the extra kernel, twice.
constexpr int kMaxScheduledKernels = 48;

// Fills `out` with the kernels of one direction (kForward / kInverse) in the
// order they must be enqueued; returns their number.
int scheduleKernels(TransformApp* app, int direction, ScheduledKernel* out);

struct GroupCounts {
    uint64_t x, y, z;
};

// Work-group counts of one scheduled kernel, before the exchange by groupIdSwap.
GroupCounts kernelGroupCounts(const TransformApp* app, const ScheduledKernel& k);

// A count split into pieces of at most `maxCount` groups: `pieces` launches
// of `perPiece` groups, the last one holding what remains.
struct GroupSplit {
    uint64_t pieces;
    uint64_t perPiece;
};
GroupSplit splitGroupCount(uint64_t count, uint64_t maxCount);
uint64_t groupsInPiece(uint64_t count, GroupSplit split, uint64_t piece);

// Bytes of one element of a memory type code (2^(p+1) real, 2^(p+2) complex).
uint64_t elementBytesOfType(int32_t typeCode);

// Size in bytes of the kernel's push-constant block (0: the kernel has none).
uint64_t pushConstantBlockBytes(const AxisUpload* upload);

// Writes the push-constant entries the kernel declares, in the order the
// kernel's PushConsts type lists them, 64-bit each with wideIndexing, else
// 32-bit; returns the bytes written.
uint64_t writePushConstants(const AxisUpload* upload, const uint64_t shift[3], uint8_t* block);

#endif  // SPEKT_INTERFACE_DISPATCH_H
