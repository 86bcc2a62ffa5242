// Twiddle lookup tables: the host computation of a kernel's table, its
// device buffer, and sharing of identical tables between kernels.
//
// Call point (from the per-kernel setup, after the Rader data and before the
// strides):
//   ResultCode buildTwiddleTable(TransformApp* app, DirectionPlan* plan,
//                                uint64_t axis, uint64_t upload, int inverse, int chain);
// builds the table of plan->uploads[axis][upload] (chain 0) or of
// plan->secondUploads[axis][upload] (chain 1). It fills the upload's
// twiddleBuffer, twiddleBytes, twiddleBufferBorrowed and the region offsets
// of its KernelGenState. Returns 0 at once when twiddleTableMode is not 1;
// 1 when the host array cannot be allocated; 4001 when clCreateBuffer fails.
//
//   ResultCode buildRealTwiddleTable(TransformApp* app, DirectionPlan* plan, int inverse);
// builds the table of plan->extraUpload, the extra even-length
// real-to-complex kernel.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

struct DirectionPlan;

namespace spekt::internal {



// Compute precision of an application's tables: 0 single (and half), 1
// double, 3 double-double (the levels of twiddleEntryBytes).
int tablePrecisionLevel(const TransformConfig& c);

ResultCode buildTwiddleTable(TransformApp* app, DirectionPlan* plan, uint64_t axis,
                             uint64_t upload, int inverse, int chain);

ResultCode buildRealTwiddleTable(TransformApp* app, DirectionPlan* plan, int inverse);

}  // namespace spekt::internal
