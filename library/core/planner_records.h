// The shared records the planner reads and writes: the application and its
// configuration, the direction plans, the uploads and their generator state.
#pragma once

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


}  // namespace spekt::internal
