// The shared records the planner reads and writes: the application and its
// configuration, the direction plans, the uploads and their generator state.
#pragma once

#include "interface/app_records.h"
#include "interface/spekt.h"
