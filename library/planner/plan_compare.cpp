/*
 * Compares how two direction plans break an axis into uploads and stages, going from the axis
 * length and upload count down to the generator state of each upload, and stops at the first
 * difference.
 */
#include "planner/plan_compare.h"

#include <cstring>

namespace spekt::internal {


bool uploadsDecomposeAlike(const DirectionPlan* a, const DirectionPlan* b, uint64_t axis, uint64_t upload) {
    // Null plans and indices outside the four-entry tables count as a mismatch, so the caller gets
    // false rather than an error.
    if (a == nullptr || b == nullptr || axis >= 4 || upload >= 4) return false;
    if (a->uploadCount[axis] != b->uploadCount[axis] || upload >= a->uploadCount[axis]) return false;
    if (a->uploadLength[axis][upload] != b->uploadLength[axis][upload]) return false;
    const KernelGenState& x = a->uploads[axis][upload].state;
    const KernelGenState& y = b->uploads[axis][upload].state;
    if (x.stageCount != y.stageCount || x.registerMultiplier != y.registerMultiplier) return false;
    // Only the first stageCount entries are compared, which needs the equal counts checked above;
    // registersPerRadix is compared whole.
    size_t stages = (size_t)x.stageCount * sizeof(int64_t);
    return memcmp(x.stageRadix, y.stageRadix, stages) == 0 && memcmp(x.stageRader, y.stageRader, stages) == 0 &&
           memcmp(x.registersPerRadix, y.registersPerRadix, sizeof(x.registersPerRadix)) == 0;
}

bool axesDecomposeAlike(const DirectionPlan* a, const DirectionPlan* b, uint64_t axis) {
    if (a == nullptr || b == nullptr || axis >= 4) return false;
    if (a->axisSizes[axis][axis] != b->axisSizes[axis][axis] || a->uploadCount[axis] != b->uploadCount[axis])
        return false;
    for (uint64_t u = 0; u < a->uploadCount[axis]; u++)
        if (!uploadsDecomposeAlike(a, b, axis, u)) return false;
    return true;
}

}  // namespace spekt::internal
