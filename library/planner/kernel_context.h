// Working context of the per-kernel setup of one upload: the records it
// writes and the planner values every step reads.
#pragma once

#include <cstdint>

#include "core/planner_records.h"
#include "planner/kernel_setup.h"
#include "core/upload_order.h"

namespace spekt::internal {


namespace planner {

struct KernelContext {
    const TransformApp* app;
    const TransformConfig* cfg;
    DirectionPlan* plan;
    AxisUpload* upload;
    KernelGenState* st;
    uint64_t axis;         // the axis the kernel transforms
    uint64_t index;        // the kernel's position among the uploads of its axis
    uint64_t uploadCount;  // the number of uploads of the axis, at least 1
    int inverse;           // 1 inverse plan, 0 forward plan
    int chain;             // 0 first chain, 1 second chain of a Bluestein axis
    uint64_t length;       // the length transformed along the axis (axisSizes[axis][axis])
    bool bluestein;        // the axis uses Bluestein's algorithm
    bool last;             // the kernel is the last upload of its axis
    uint64_t budget;       // shared bytes left once a Rader multiplication stage holds its kernel
    bool strided;          // the kernel uses the strided memory layout
    KernelAdjustments adjustments;  // what the application should change, so far
};

// Fills the context of upload `upload` of axis `axis` in chain `chain` of `plan`.
KernelContext kernelContext(const TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                            int inverse, int chain);

// Dispatch order of the kernel's axis (valid once setIdentity has run).
UploadOrder orderOfKernel(const KernelContext* k);

// Steps of the per-kernel setup, in the order decideKernelParameters runs them.
void setIdentity(KernelContext* k);               // identity, precision, capacities, positions
void setDirectionFlags(KernelContext* k);         // direction, chains, real and cosine flags
void setStrides(KernelContext* k);                // input and output strides
// The six strides of a kernel of `axis` laid out from a configured stride
// array S (S[k-1] the stride of dimension k, S[D-1] that of a batch entry).
void laySourceStrides(const TransformConfig& c, uint64_t axis, const uint64_t* S, CodeValue* out);
void setBuffersAndSlots(KernelContext* k);        // block sizes, argument slots, offsets, first binding
void setWorkGroupSize(KernelContext* k);          // work-group size and header values
void setLaunchFlags(KernelContext* k);            // strided flag, group ids, shifts, tables, push constants
void setScalingAndZeroRegions(KernelContext* k);  // convolution, normalisation, zero regions
int setTypeAndMemory(KernelContext* k);           // type code (returned) and memory types
void setSequenceInLanes(KernelContext* k, int type);  // one sequence per item as vectors of positions
void setSequencePerItem(KernelContext* k, int type);  // whole sequences per work-item, moved directly
void setSequencesAcrossLanes(KernelContext* k, int type);  // neighbouring sequences as lanes (after setLaneVectors)
void setLaneVectors(KernelContext* k, int type);      // butterflies as vector lanes (after setSequencePerItem)
void setAffineSharedLayout(KernelContext* k, int type);  // items in rows, addresses linear along a row
void setSplitLanes(KernelContext* k, int type);  // neighbouring sequences of a split axis as vector lanes

// The type code of the catalogue for a kernel (pure).
int kernelTypeCode(uint64_t axis, uint64_t upload, uint64_t uploadCount, int inverse, bool inKernelReal,
                   bool multiKernelRealStyle, uint64_t cosineType, uint64_t sineType, uint64_t axisLength);


// The inverse flag of the stages after the cosine or sine type: type III
// runs the other direction, type IV always inverse, type I always forward.
int stagesDirection(const TransformConfig& c, int inverse);

}  // namespace planner

enum class BufferRole : uint8_t;

namespace planner {
// Block sizes and offsets of the buffers a kernel reads and writes.
void setBlocksAndOffsets(KernelGenState* st, const TransformConfig& c, BufferRole input, BufferRole output);
}  // namespace planner

}  // namespace spekt::internal
