// The decisions of the axis planner that depend only on plain values: the
// register multiplier and the upload count (with its estimates), the upload
// lengths and their reordering. axis_planner.cpp gathers the values from the
// configuration; tests call these directly.
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


namespace planner {

struct AxisGeometry {
    // ---- inputs ----
    uint64_t length;           // the length transformed along the axis
    uint64_t elementBytes;     // bytes of one complex element in the compute precision
    uint64_t sharedBytes;      // shared-memory budget of one kernel of the axis
    uint64_t capacity;         // complex elements the budget holds: sharedBytes / elementBytes
    uint64_t coalescingBytes;  // bytes of one memory transaction
    uint64_t vendorId;
    bool contiguous;      // axis 0 without noContiguousAxis
    bool reorderApplies;  // reorderUploads on and no Bluestein on the axis
    bool convolution;
    bool raderSplit;  // a Rader-by-FFT prime needs its own kernel
    uint64_t multiplierLimit;             // largest register multiplier (registerMultiplierLimit)
    uint64_t multiplierLimitMultiUpload;  // largest register multiplier of an axis of several kernels
    bool multiplierForNonPow2;
    uint64_t stridedGroupDivisor;  // upload 0's divisor, 0 = none
    uint64_t twoKernelThreshold;   // 0 = no threshold
    uint64_t threeKernelThreshold;

    // ---- outputs ----
    uint64_t uploadCount;  // the number of kernels (uploads) of the axis
    uint64_t multiplier;   // register multiplier of the axis
    // Elements a strided kernel holds without the multiplier: an element
    // narrower than a memory transaction takes a transaction's room.
    uint64_t stridedBase;
    uint64_t stridedCapacity;     // elements a strided kernel holds: multiplier * stridedBase
    uint64_t contiguousCapacity;  // elements a contiguous kernel holds: multiplier * capacity
    uint64_t firstCapacity;       // elements the first upload holds
};

// Register multiplier and first estimate of the upload count (fills
// uploadCount, multiplier, stridedBase, stridedCapacity, contiguousCapacity).
void estimateUploads(AxisGeometry* g);

// The alternative estimate with a strided-group divisor; fills firstCapacity
// and may lower uploadCount.
void stridedGroupEstimate(AxisGeometry* g);

// Thresholds and the Rader split; 3002 when more than three uploads remain.
ResultCode settleUploadCount(AxisGeometry* g);

// The length of each upload (lengths[0 .. uploadCount - 1]); may raise a
// two-upload split of a length without a fitting pair to three uploads.
// 3002 when no three-upload split fits the capacities.
ResultCode splitUploads(AxisGeometry* g, uint64_t* lengths);

// With reordering the first upload gets the length most divisible by 2, 4
// and 8 among the later ones.
void reorderUploadLengths(uint64_t* lengths, uint64_t count);

}  // namespace planner

}  // namespace spekt::internal
