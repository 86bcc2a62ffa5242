/*
 * Bounds an axis length by the elements one kernel can hold, raised to the largest number of
 * kernels per axis.
 */
#include "core/plan_limits.h"

#include "core/element_sizes.h"
#include "core/planner_constants.h"
#include "core/integer_math.h"

namespace spekt::internal {


uint64_t largestPlannableLength(const TransformConfig& c) {
    uint64_t perKernel = c.localMemorySize / computeComplexBytes(c);
    if (c.registerMultiplierLimit > 1) perKernel = saturatingMul(perKernel, c.registerMultiplierLimit);
    uint64_t length = 1;
    // With 8192 elements per kernel, three rounds give 2^39.
    for (uint64_t k = 0; k < planner::kMaxUploads; k++) length = saturatingMul(length, perKernel);
    return length;
}

}  // namespace spekt::internal
