// Checks that the CPU kernel forms (sequence per item, sequence in lanes,
// vector lanes, the affine layout) share: they rewrite only kernels that
// read and write every element of plain single or double values.
#pragma once

#include "core/code_value.h"
#include "core/kernel_gen_state.h"
#include "spekt/spekt.h"

namespace spekt::internal::planner {

// Zero padding skips reads and writes, which these forms do not.
inline bool anyZeroRegion(const TransformConfig& c) {
    for (int d = 0; d < 4; d++)
        if (c.zeroPadAxis[d]) return true;
    return false;
}

inline bool singleOrDouble(int32_t type) {
    return typePrecision(type) == kPrecisionFloat || typePrecision(type) == kPrecisionDouble;
}

// Computed, read and written in single or double precision.
inline bool plainPrecision(const KernelGenState* st) {
    return singleOrDouble(st->complexType) && singleOrDouble(st->inputBufferType) &&
           singleOrDouble(st->outputBufferType);
}

}  // namespace spekt::internal::planner
