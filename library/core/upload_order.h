// The order in which the kernels (uploads) of one axis run in a dispatch.
//
// An axis runs from its last upload down to upload 0, with one exception:
// the inverse of a multi-kernel axis kept in upload order (reordering off,
// no Bluestein chains). Its forward leaves the spectrum in the kernels' own
// digit order, and the inverse undoes the forward only when upload 0 runs
// first. Dispatch, buffer roles, strides and zero regions all ask here which
// upload of an axis reads the axis's input and which writes its result.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct UploadOrder {
    uint64_t count;  // uploads of the axis
    bool ascending;  // upload 0 runs first
};

UploadOrder uploadOrderOf(int inverse, bool reorderActive, bool bluestein, uint64_t uploadCount);

// The upload that reads the axis's input, and the one that writes its result.
bool runsFirst(const UploadOrder& order, uint64_t upload);
bool runsLast(const UploadOrder& order, uint64_t upload);

// Upload index at dispatch position `position` (0 = first to run).
uint64_t uploadAtPosition(const UploadOrder& order, uint64_t position);

}  // namespace spekt::internal
