// The shared records the planner reads and writes. Until every owner's
// header exists the planner compiles against forward declarations.
#pragma once

#include <cstdint>

#if __has_include("interface/spekt.h")
#include "interface/spekt.h"
#else
typedef uint32_t ResultCode;
struct TransformApp;
#endif

#if __has_include("interface/app_records.h")
#include "interface/app_records.h"
#else
struct DirectionPlan;
struct AxisUpload;
#endif

#if __has_include("codegen/kernel_gen_state.h")
#include "codegen/kernel_gen_state.h"
#else
struct KernelGenState;
#endif
