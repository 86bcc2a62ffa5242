// The work-group shape a kernel is compiled for and launched with.
#pragma once

#include <cstdint>

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// groupSize, or with affineRowWidth the items along x folded into rows of
// that width: (width, groupSize[0] / width, 1).
inline void launchGroupShape(const KernelGenState& st, int64_t out[3]) {
    for (int i = 0; i < 3; i++) out[i] = st.groupSize[i].intValue;
    int64_t width = st.affineRowWidth;
    if (width <= 0 || out[0] % width != 0) return;
    out[1] = out[0] / width * out[1];
    out[0] = width;
}

}  // namespace spekt::internal
