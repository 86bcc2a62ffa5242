// The plain-value steps of the axis planner, called alone.
#include <gtest/gtest.h>

#include <vector>

#include "planner/axis_steps.h"
#include "planner/bluestein_length.h"

using namespace spekt::internal;

namespace {

// One 32 KiB device of 64-byte transactions, single precision.
planner::AxisGeometry geometry(uint64_t length, bool contiguous = true, bool reorder = true) {
    planner::AxisGeometry g = {};
    g.length = length;
    g.elementBytes = 8;
    g.sharedBytes = 32768;
    g.capacity = 4096;
    g.coalescingBytes = 64;
    g.vendorId = 0x1AE0;
    g.contiguous = contiguous;
    g.reorderApplies = reorder;
    g.multiplierLimit = 1;
    g.multiplierLimitMultiUpload = 1;
    g.twoKernelThreshold = 0x80000;
    g.threeKernelThreshold = 0x80000;
    return g;
}

std::vector<uint64_t> plan(planner::AxisGeometry g, ResultCode* rc = nullptr) {
    planner::estimateUploads(&g);
    planner::stridedGroupEstimate(&g);
    ResultCode r = planner::settleUploadCount(&g);
    uint64_t lengths[4] = {0, 0, 0, 0};
    if (r == 0) r = planner::splitUploads(&g, lengths);
    if (rc != nullptr) *rc = r;
    if (r != 0) return {};
    if (g.reorderApplies) planner::reorderUploadLengths(lengths, g.uploadCount);
    return std::vector<uint64_t>(lengths, lengths + g.uploadCount);
}

TEST(AxisSteps, UploadLengthsFromPlainValues) {
    EXPECT_EQ(plan(geometry(4096)), std::vector<uint64_t>({4096}));
    EXPECT_EQ(plan(geometry(8192)), std::vector<uint64_t>({128, 64}));
    EXPECT_EQ(plan(geometry(1 << 19)), std::vector<uint64_t>({64, 128, 64}));
    // not a power of two: the most balanced divisor pair within capacity
    EXPECT_EQ(plan(geometry(10000)), std::vector<uint64_t>({100, 100}));
    EXPECT_EQ(plan(geometry(3 * 4096)), std::vector<uint64_t>({128, 96}));
    // odd first lengths are swapped for even ones when reordering
    EXPECT_EQ(plan(geometry(3 * 3 * 3 * 3 * 3 * 3 * 2 * 2 * 2 * 2 * 2)), std::vector<uint64_t>({144, 162}));
    // four kernels of 512: no decomposition
    ResultCode rc = 0;
    EXPECT_TRUE(plan(geometry(uint64_t(1) << 28), &rc).empty());
    EXPECT_EQ(rc, kResultNoDecomposition);
}

TEST(AxisSteps, RaderSplitForcesTwoKernels) {
    planner::AxisGeometry g = geometry(17 * 64);
    g.raderSplit = true;
    EXPECT_EQ(plan(g).size(), 2u);
}

TEST(AxisSteps, ReorderingMovesTheMostDivisibleLengthFirst) {
    uint64_t lengths[3] = {9, 6, 8};
    planner::reorderUploadLengths(lengths, 3);  // 6 is even, then 8 divides by 4 and 8
    EXPECT_EQ(std::vector<uint64_t>(lengths, lengths + 3), std::vector<uint64_t>({8, 9, 6}));
}

TEST(BluesteinLength, TablesSearchAndPrimeLimit) {
    uint64_t thresholds[] = {17, 19, 23};
    uint64_t lengths[] = {36, 40, 48};
    planner::PaddingTable table = {thresholds, lengths, 3};
    uint64_t m = 0;
    EXPECT_TRUE(planner::paddingTableLookup(table, 18, &m));
    EXPECT_EQ(m, 36u);
    EXPECT_TRUE(planner::paddingTableLookup(table, 24, &m));  // last row: 2*24-1 = 47 <= 48
    EXPECT_EQ(m, 48u);
    EXPECT_FALSE(planner::paddingTableLookup(table, 25, &m));  // 49 > 48: past the table
    EXPECT_FALSE(planner::paddingTableLookup(table, 16, &m));
    // below 128 the search takes powers of two; above, 7-smooth lengths
    // below 3/4 of the next power of two are kept
    EXPECT_EQ(planner::bluesteinSearch(47, 4096, false), 128u);
    EXPECT_EQ(planner::bluesteinSearch(4099, 4096, false), 8232u);
    EXPECT_EQ(planner::bluesteinSearch(700, 4096, false), 1400u);  // 2^3 * 5^2 * 7
    EXPECT_EQ(planner::smoothLengthAtLeast(93, 3), 96u);
    EXPECT_EQ(planner::smoothLengthAtLeast(93, 2), 128u);
    planner::BluesteinInputs in = {};
    in.callerTable = table;
    in.searchCapacity = 4096;
    EXPECT_EQ(planner::paddedLengthFor(in, 20), 40u);
    in.paddingMaxPrime = 5;  // the tables are off
    EXPECT_EQ(planner::paddedLengthFor(in, 20), 40u);
    EXPECT_EQ(planner::paddedLengthFor(in, 18), 36u);
    EXPECT_EQ(planner::paddedLengthFor(in, 22), 45u);
}

}  // namespace
