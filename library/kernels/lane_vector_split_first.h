// The first kernel of a split complex axis 0 in the lane form (planner:
// laneVectors with laneSplitFirst). A group holds `lanes` sequences of the
// kernel; their elements are dense (sequence t starts at t * L), so the
// stages are those of the one-kernel lane form. Its output is the axis's
// transposed order: element p of sequence t goes to pos(t) + p * M (M = axis
// length / L, pos(t) = (t % r) * (M / r) + t / r with r = the length of the
// second kernel when there are three, else 1). The group's sequences are
// the lanes sequences whose pos(t) are consecutive, so after the last stage
// the group turns its shared planes into vectors across its sequences by a
// transposition in registers and writes whole vectors.
#pragma once

#include <string>

#include "core/kernel_gen_state.h"
#include "kernels/lane_vector_ops.h"

namespace spekt::internal {


// Declares laneIn and laneOut and sets them: the group's first input
// element (of its first sequence) and its first output element, batch and
// higher dimensions included.
void emitSplitFirstOffsets(KernelGenState* st, const LaneTypes& t);

// Distance between the input elements 0 of two sequences of the group.
int64_t splitFirstSequenceStride(const KernelGenState* st);

// After the last stage left every sequence of the group in natural order in
// the shared planes <array>Re/Im (sequence s at s * L): the transposed write
// by `items` work-items (laneItem).
void emitSplitFirstWrite(KernelGenState* st, const LaneTypes& t, const std::string& array, int64_t items);

}  // namespace spekt::internal
