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
    uint64_t length;           // L: the length transformed along the axis
    uint64_t elementBytes;     // E
    uint64_t sharedBytes;      // SM: shared-memory budget of the axis
    uint64_t capacity;         // C = SM / E
    uint64_t coalescingBytes;  // Kc
    uint64_t vendorId;
    bool contiguous;      // axis 0 without noContiguousAxis
    bool reorderApplies;  // reorderUploads on and no Bluestein on the axis
    bool convolution;
    bool raderSplit;  // a Rader-by-FFT prime needs its own kernel
    uint64_t multiplierLimit;             // registerMultiplierLimit
    uint64_t multiplierLimitMultiUpload;  // multiplierLimitMultiUpload
    bool multiplierForNonPow2;
    uint64_t stridedGroupDivisor;  // upload 0's divisor, 0 = none
    uint64_t twoKernelThreshold;   // 0 = no threshold
    uint64_t threeKernelThreshold;

    // ---- outputs ----
    uint64_t uploadCount;         // U
    uint64_t multiplier;          // register multiplier of the axis
    uint64_t stridedBase;         // X0 = SM / max(E, Kc)
    uint64_t stridedCapacity;     // S = multiplier * X0
    uint64_t contiguousCapacity;  // Cm = multiplier * C
    uint64_t firstCapacity;       // H: capacity of the first upload
};

// Register multiplier and first estimate of the upload count (fills
// uploadCount, multiplier, stridedBase, stridedCapacity, contiguousCapacity).
void estimateUploads(AxisGeometry* g);

// The alternative estimate with a strided-group divisor; fills firstCapacity
// and may lower uploadCount.
void stridedGroupEstimate(AxisGeometry* g);

// Thresholds and the Rader split; 3002 when more than three uploads remain.
ResultCode settleUploadCount(AxisGeometry* g);

// The length of each upload (lengths[0..U-1]); may raise a two-upload
// split of a length without a fitting pair to three uploads. 3002 when no
// three-upload split fits the capacities.
ResultCode splitUploads(AxisGeometry* g, uint64_t* lengths);

// With reordering the first upload gets the length most divisible by 2, 4
// and 8 among the later ones.
void reorderUploadLengths(uint64_t* lengths, uint64_t count);

}  // namespace planner

}  // namespace spekt::internal
