// The dispatch schedule on hand-made records: kernel order, work-group counts and the splitting
// of counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "planner/kernel_schedule.h"
#include "planner/launch_geometry.h"

using namespace spekt::internal;

namespace {

// Owns one app and one plan per direction, with the app pointing at both plans. calloc zeroes each
// record, so options such as omitAxis, usesBluestein and extraRealKernel start switched off and a
// test sets only what it needs. The destructor frees the three blocks once each; do not copy a
// Records, since both copies would free the same memory.
struct Records {
    TransformApp* app;
    DirectionPlan* forward;
    DirectionPlan* inverse;
    Records() {
        app = static_cast<TransformApp*>(calloc(1, sizeof(TransformApp)));
        forward = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
        inverse = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
        app->forwardPlan = forward;
        app->inversePlan = inverse;
    }
    ~Records() {
        free(app);
        free(forward);
        free(inverse);
    }
    // `count` uploads, reordered (the default) when there are several.
    void uploads(uint64_t axis, uint64_t count, int reorder = 1) {
        forward->uploadCount[axis] = count;
        inverse->uploadCount[axis] = count;
        for (uint64_t u = 0; u < count; u++) {
            // A single upload has nothing to reorder, so its flag stays 0 even with the default
            // argument. Both directions get the same value, as the inverse order depends on it
            // too.
            forward->uploads[axis][u].state.reorderActive = count > 1 && reorder;
            inverse->uploads[axis][u].state.reorderActive = count > 1 && reorder;
        }
    }
};

// "a<axis>u<upload>" per kernel, "s" for the second chain, "x" for the extra kernel.
std::string order(TransformApp* app, int direction) {
    // The array has a fixed capacity and the scheduler returns how many entries it filled; only
    // the first n are read.
    ScheduledKernel kernels[kMaxScheduledKernels];
    int n = scheduleKernels(app, direction, kernels);
    std::string text;
    for (int i = 0; i < n; i++) {
        const ScheduledKernel& k = kernels[i];
        // The extra kernel is printed without axis or upload. Each token ends in a space, which is
        // why the expected strings do too.
        if (k.chain == KernelChain::Extra) {
            text += "x ";
            continue;
        }
        text += (k.chain == KernelChain::Second ? "s" : "a") + std::to_string(k.axis) + "u" +
                std::to_string(k.uploadIndex) + " ";
    }
    return text;
}

// The forward takes the axes upwards and the inverse downwards, but within a reordered axis both
// run the highest upload first: axis 2 gives u2 u1 u0 either way.
TEST(DispatchSchedule, KernelOrderOfBothDirections) {
    Records r;
    r.app->configuration.dimensionCount = 3;
    r.uploads(0, 2);
    r.uploads(1, 1);
    r.uploads(2, 3);
    EXPECT_EQ(order(r.app, kForward), "a0u1 a0u0 a1u0 a2u2 a2u1 a2u0 ");
    EXPECT_EQ(order(r.app, kInverse), "a2u2 a2u1 a2u0 a1u0 a0u1 a0u0 ");

    r.app->configuration.omitAxis[1] = 1;
    EXPECT_EQ(order(r.app, kForward), "a0u1 a0u0 a2u2 a2u1 a2u0 ");

    r.app->configuration.omitAxis[1] = 0;
    r.app->usesBluestein[0] = 1;  // second chain after the first
    // The extra kernel sits next to axis 0 on opposite sides: after both of its chains in the
    // forward, before them in the inverse.
    r.forward->extraRealKernel = 1;
    r.inverse->extraRealKernel = 1;
    // The second chain adds one kernel here, not two: axis 0 has uploads 1 and 0, yet only s0u1
    // follows a0u0.
    EXPECT_EQ(order(r.app, kForward), "a0u1 a0u0 s0u1 x a1u0 a2u2 a2u1 a2u0 ");
    EXPECT_EQ(order(r.app, kInverse), "a2u2 a2u1 a2u0 a1u0 x a0u1 a0u0 s0u1 ");
}

// Without reordering the forward leaves each axis in the kernels' digit order; the inverse
// undoes it only by running upload 0 first.
TEST(DispatchSchedule, InverseOfAnAxisKeptInUploadOrderRunsUploadZeroFirst) {
    Records r;
    r.app->configuration.dimensionCount = 2;
    r.uploads(0, 3, 0);
    r.uploads(1, 2, 0);
    EXPECT_EQ(order(r.app, kForward), "a0u2 a0u1 a0u0 a1u1 a1u0 ");
    // This is the forward list read backwards, axes and uploads alike.
    EXPECT_EQ(order(r.app, kInverse), "a1u0 a1u1 a0u0 a0u1 a0u2 ");

    // The choice is made per axis: axis 1 returns to upload 1 first and gains a second chain,
    // while axis 0 still starts with upload 0.
    r.app->usesBluestein[1] = 1;  // Bluestein chains keep their own order
    EXPECT_EQ(order(r.app, kInverse), "a1u1 a1u0 s1u1 a0u0 a0u1 a0u2 ");
}

// One forward schedule covers the whole round trip. Upload 0 of the last axis appears once, as the
// turning point, and the kernels after it mirror those before it: four on the way in and three on
// the way back, seven in all.
TEST(DispatchSchedule, ConvolutionContinuesWithTheInversePlan) {
    Records r;
    r.app->configuration.dimensionCount = 2;
    r.app->configuration.convolution = 1;
    r.uploads(0, 2);
    r.uploads(1, 2);
    EXPECT_EQ(order(r.app, kForward), "a0u1 a0u0 a1u1 a1u0 a1u1 a0u0 a0u1 ");
}

// The group shape and the span and batch are separate fields, so both must be filled; the calls
// below pass the same pair for each.
void setKernel(AxisUpload* u, int64_t length, int64_t x, int64_t y, uint64_t span, uint64_t batch) {
    u->state.transformLength.type = 31;
    u->state.transformLength.intValue = length;
    u->state.groupSize[0].intValue = x;
    u->state.groupSize[1].intValue = y;
    u->state.groupSize[2].intValue = 1;
    u->groupSpan = span;
    u->groupBatch = batch;
}

TEST(DispatchSchedule, GroupCountsOfContiguousAndStridedKernels) {
    Records r;
    TransformConfig& c = r.app->configuration;
    c.dimensionCount = 3;
    c.batchCount = 2;
    c.componentCount = 1;
    r.uploads(0, 1);
    r.uploads(1, 1);
    r.uploads(2, 1);
    // The sizes differ from one another so that a formula using the wrong axis gives a wrong
    // count: z is 2 * 10 for axes 0 and 1 but 2 * 12 for axis 2.
    const uint64_t sizes[4] = {64, 12, 10, 1};
    for (int a = 0; a < 3; a++) memcpy(r.forward->axisSizes[a], sizes, sizeof(sizes));

    AxisUpload* axis0 = &r.forward->uploads[0][0];
    setKernel(axis0, 64, 16, 4, 16, 4);
    // Built by hand instead of through scheduleKernels, so the counts are tested apart from the
    // ordering.
    ScheduledKernel k{r.forward, axis0, 0, 0, KernelChain::First, 0, 0};
    GroupCounts g = kernelGroupCounts(r.app, k);
    EXPECT_EQ(g.x, 1u);                // 64 div 64
    EXPECT_EQ(g.y, 3u);                // ceil(12 / 4 transforms per group)
    EXPECT_EQ(g.z, 2u * 10);           // batch * S[2]

    AxisUpload* axis1 = &r.forward->uploads[1][0];
    setKernel(axis1, 12, 8, 6, 8, 6);
    k = ScheduledKernel{r.forward, axis1, 1, 0, KernelChain::First, 0, 0};
    g = kernelGroupCounts(r.app, k);
    EXPECT_EQ(g.x, 8u);  // ceil(64 / 8 * 12 / 12)
    EXPECT_EQ(g.y, 1u);
    EXPECT_EQ(g.z, 2u * 10);  // batch * S[2]

    AxisUpload* axis2 = &r.forward->uploads[2][0];
    setKernel(axis2, 10, 5, 10, 5, 10);
    // A span of 5 does not divide 64: twelve groups reach 60 sequences, and a thirteenth takes the
    // last four.
    k = ScheduledKernel{r.forward, axis2, 2, 0, KernelChain::First, 0, 0};
    g = kernelGroupCounts(r.app, k);
    EXPECT_EQ(g.x, 13u);  // ceil(64 / 5 * 10 / 10) = ceil(12.8)
    EXPECT_EQ(g.z, 2u * 12);  // batch * S[1]
}

TEST(DispatchSchedule, SplitOfGroupCounts) {
    struct Row {
        uint64_t count, max, pieces, perPiece, last;
    };
    // Pieces are evened out rather than filled to the limit. 65536 * 3 + 1 = 196609 needs 4 pieces
    // under 65535, since three hold only 196605; each then takes ceil(196609 / 4) = 49153, leaving
    // 196609 - 3 * 49153 = 49150 for the last.
    const Row rows[] = {
        {10, ~0ull, 1, 10, 10}, {10, 4, 3, 4, 2}, {12, 4, 3, 4, 4}, {65536 * 3 + 1, 65535, 4, 49153, 49150},
    };
    for (const Row& row : rows) {
        GroupSplit s = splitGroupCount(row.count, row.max);
        EXPECT_EQ(s.pieces, row.pieces) << row.count;
        EXPECT_EQ(s.perPiece, row.perPiece) << row.count;
        EXPECT_EQ(groupsInPiece(row.count, s, s.pieces - 1), row.last) << row.count;
        uint64_t total = 0;
        for (uint64_t p = 0; p < s.pieces; p++) total += groupsInPiece(row.count, s, p);
        EXPECT_EQ(total, row.count);
    }
    // Sweeps small counts and limits for the rules that hold for any split: no piece is empty,
    // none exceeds the limit, and together they cover the count exactly. Both loops start at 1,
    // because a count of 0 has no piece that could hold a group.
    for (uint64_t count = 1; count < 300; count++)
        for (uint64_t max = 1; max < 24; max++) {
            GroupSplit s = splitGroupCount(count, max);
            uint64_t total = 0;
            for (uint64_t p = 0; p < s.pieces; p++) {
                uint64_t piece = groupsInPiece(count, s, p);
                EXPECT_GE(piece, 1u);
                EXPECT_LE(piece, max);
                total += piece;
            }
            EXPECT_EQ(total, count) << count << " by " << max;
        }
}

}  // namespace
