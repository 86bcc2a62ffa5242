#pragma once
// What this build of the library can run, checked at creation so that an
// unsupported configuration fails with one clear result code instead of a
// compiler log dump or wrong numbers.

#include <cstdint>

#include "spekt/spekt.h"

namespace spekt::internal {


// Configuration-level checks, to run once after applyConfiguration:
//   1014  a double-precision flag on a device without cl_khr_fp64
//   9     a kind of transform this build does not generate yet: cosine or
//         sine; a convolution or kernel application in double-double; a
//         convolution with half kept only at the ends, a separate output
//         buffer, zeroPadMode, four dimensions,
//         one-dimensional real data, or several kernels over a batch
//   4051  the device's extension list cannot be read
ResultCode checkConfigurationSupported(const TransformApp* app);

// Plan-level checks, to run after every axis of `plan` is planned and before
// any kernel is set up. 9 when a kernel has a Rader stage and several
// register groups, or the plan has the extra real-to-complex kernel. Complex
// axes split over two or three kernels are supported, with Rader stages and
// with Bluestein's chains too, in every precision (double-double tables
// carry quadruple-precision low parts on every kind of axis). A convolution
// is refused with 9 when an axis uses Bluestein's algorithm, a Rader stage or
// several register groups.
ResultCode checkPlanSupported(const TransformApp* app, const DirectionPlan* plan);

}  // namespace spekt::internal
