// Whether two direction plans decompose an axis the same way. The planner's
// adjustments to the application (a Bluestein axis forcing the register
// multiplier limit to 1, the lowered Rader bound, noEvenLengthSplit) are
// written while the first plan is built, so the second plan can split an
// earlier axis differently; tables may be shared between the plans only
// where the decompositions agree.
#pragma once

#include <cstdint>

#include "core/planner_records.h"

namespace spekt::internal {


// Same upload count, and upload `upload` of `axis` has the same length,
// stage radices, Rader generators, register counts and multiplier.
bool uploadsDecomposeAlike(const DirectionPlan* a, const DirectionPlan* b, uint64_t axis, uint64_t upload);

// The same for every upload of the axis (and the same transformed length).
bool axesDecomposeAlike(const DirectionPlan* a, const DirectionPlan* b, uint64_t axis);

}  // namespace spekt::internal
