// The one walk over every upload slot of a plan, for the loops that release
// or mark all kernels of an application.
#pragma once

#include "core/app_records.h"

namespace spekt::internal {

// Calls visit(AxisUpload*) on every slot of `plan`, used or not: both chains
// of every axis and the extra real kernel. Releasing an unused (zero) slot
// does nothing, so walking all of them frees whatever a creation that
// stopped half-way left behind. A null plan has no slots.
template <class Visit>
void forEveryUploadSlot(DirectionPlan* plan, Visit visit) {
    if (plan == nullptr) return;
    for (int a = 0; a < 4; a++)
        for (int u = 0; u < 4; u++) {
            visit(&plan->uploads[a][u]);
            visit(&plan->secondUploads[a][u]);
        }
    visit(&plan->extraUpload);
}

}  // namespace spekt::internal
