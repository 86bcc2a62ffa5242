/*
 * Estimates a work-group's private memory as work-items times values per item times element size
 * times passes. Counts are raised to at least 1 where a zero would wipe out the product, and the
 * byte products saturate, so a huge kernel cannot wrap round to a small estimate.
 */
#include "core/group_private.h"

#include <algorithm>

#include "core/integer_math.h"

namespace spekt::internal {


uint64_t threadsAlongTransform(const KernelGenState& st, uint64_t length) {
    uint64_t minRegisters = (uint64_t)std::max<int64_t>(1, st.minRegisters);
    uint64_t groups = (uint64_t)std::max<int64_t>(1, st.registerMultiplier);
    return std::max<uint64_t>(1, ceilDiv(std::max<uint64_t>(1, length), minRegisters) / groups);
}

uint64_t itemComplexValues(const KernelGenState& st) {
    uint64_t registers = (uint64_t)std::max<int64_t>(1, st.registersPerThread);
    registers *= (uint64_t)std::max<int64_t>(1, st.registerMultiplier);
    if (st.convolutionHere) {
        registers *= (uint64_t)std::max<int64_t>(1, st.convolutionFeatureCount);
        if (st.convolutionKernelCount > 1) registers *= 2;  // temp_copy
        // Added after the doubling: 8 registers, 2 features and 2 kernels give 8 * 2 * 2 + 2 = 34.
        registers += (uint64_t)std::max<int64_t>(0, st.convolutionFeatureCount);
    }
    uint64_t rader = st.raderViaFFT ? 2 : 0;
    if (st.raderMultiplicationMax) rader = std::max<uint64_t>(rader, (uint64_t)st.raderRegisterCount / 2);
    return registers + (uint64_t)std::max<int64_t>(1, st.locCount) + rader;
}

uint64_t itemPrivateBytes(const KernelGenState& st, uint64_t elementBytes, bool inversePass) {
    uint64_t passes = (uint64_t)std::max<int64_t>(1, st.stageCount) * (inversePass ? 2 : 1);
    // One more than the pass count is charged: 3 stages with the inverse make 6 passes and a
    // factor of 7.
    return saturatingMul(saturatingMul(itemComplexValues(st), elementBytes), passes + 1);
}

uint64_t transformPrivateBytes(const KernelGenState& st, uint64_t length, uint64_t elementBytes, bool inversePass) {
    // Rader stages can need more items than the plain split, so the larger count decides.
    uint64_t items = std::max(threadsAlongTransform(st, length), (uint64_t)std::max<int64_t>(0, st.raderThreads));
    return saturatingMul(items, itemPrivateBytes(st, elementBytes, inversePass));
}

uint64_t shapedGroupPrivateBytes(const KernelGenState& st) {
    uint64_t items = (uint64_t)std::max<int64_t>(1, st.groupSize[0].intValue) *
                     (uint64_t)std::max<int64_t>(1, st.groupSize[1].intValue);
    bool inversePass = st.bluesteinConvolutionHere || st.convolutionHere;
    return saturatingMul(items, itemPrivateBytes(st, (uint64_t)std::max<int64_t>(1, st.complexSize), inversePass));
}

}  // namespace spekt::internal
