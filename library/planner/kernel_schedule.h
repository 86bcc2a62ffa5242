// The kernel schedule of one direction: which kernels a dispatch enqueues,
// in which order, and the values of a kernel that its launch reads.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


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

// Values of a kernel the dispatch reads, gathered in one place.
struct KernelView {
    uint64_t transformLength;
    uint64_t groupSize[3];
    uint64_t groupSpan;   // strided: axis-0 positions per group; axis 0 later uploads: transforms per group
    uint64_t groupBatch;  // axis 0 upload 0: transforms per group
    int useBluestein, bluesteinConvolutionHere, bluesteinMultiplyHere, bluesteinInverse;
    int useRaderPow;
    int multiKernelReal;
};

KernelView viewOf(const ScheduledKernel& k);

// A positive integer constant of the generator, 0 otherwise.
uint64_t constantOf(const CodeValue& v);

}  // namespace spekt::internal
