/*
 * Derives element sizes from the precision flags or a type code; wider precisions are tested
 * first, so they win when several flags are set.
 */
#include "core/element_sizes.h"

#include "core/code_value.h"

namespace spekt::internal {


uint64_t computeComplexBytes(const TransformConfig& c) {
    if (c.precisionDoubleDouble || c.precisionDoubleDoubleCompute) return 32;
    if (c.precisionDouble || c.precisionDoubleCompute) return 16;
    return 8;
}

uint64_t storageScalarBytes(const TransformConfig& c) {
    if (c.precisionDoubleDouble) return 16;
    if (c.precisionDouble || c.precisionDoubleDoubleCompute) return 8;
    if (c.precisionHalf) return 2;
    return 4;
}

uint64_t elementBytesOfType(int32_t typeCode) {
    int32_t precision = typePrecision(typeCode);
    // Each precision step doubles the size: 113 gives 4 << 1 = 8, 132 gives 2 << 3 = 16.
    return typeShape(typeCode) == kShapeComplex ? (4ull << precision) : (2ull << precision);
}

}  // namespace spekt::internal
