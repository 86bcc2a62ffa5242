// Launch geometry of a scheduled kernel: its work-group counts and how a
// count above the device's limit is split into several launches.
#pragma once

#include <cstdint>

#include "planner/kernel_schedule.h"

namespace spekt::internal {


struct GroupCounts {
    uint64_t x, y, z;
};

// Work-group counts of one scheduled kernel, before the exchange by groupIdSwap.
GroupCounts kernelGroupCounts(const TransformApp* app, const ScheduledKernel& k);

// The exchange of counts that a kernel's groupIdSwap (1: x and y, 2: x and z) asks for.
void swapGroupCounts(GroupCounts* g, int64_t groupIdSwap);

// A count split into pieces of at most `maxCount` groups: `pieces` launches
// of `perPiece` groups, the last one holding what remains.
struct GroupSplit {
    uint64_t pieces;
    uint64_t perPiece;
};
GroupSplit splitGroupCount(uint64_t count, uint64_t maxCount);
uint64_t groupsInPiece(uint64_t count, GroupSplit split, uint64_t piece);

}  // namespace spekt::internal
