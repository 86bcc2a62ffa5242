// The inverse normalisation of the stages: after the first stage of the
// axis's first kernel the values are divided by the configured length (with
// normalizeInverse, and in the inverse pass of a convolution), and in the
// inverse pass of a Bluestein kernel also by the padded length, because the
// convolution runs unnormalised transforms of that length.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// The length to divide the outputs of a stage by; 1 when the stage scales
// nothing. subLength is the stage's sub-transform length (1 for the first
// stage), baseAngle its base angle (positive in an inverse pass).
long double stageScaleLength(const KernelGenState* st, int64_t subLength, double baseAngle);

}  // namespace spekt::internal
