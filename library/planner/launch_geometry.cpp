// Work-group counts of a scheduled kernel and their splitting into
// launches that the device's group-count limits allow.
#include "planner/launch_geometry.h"

#include <cmath>

#include "core/integer_math.h"

namespace spekt::internal {


namespace {


// Components that one launch covers (convolutions with several components
// handle them inside some of their kernels).
uint64_t componentFactor(const TransformApp* app, const ScheduledKernel& k) {
    const TransformConfig& c = app->configuration;
    if (c.convolution && c.convolutionComponents > 1 && !k.inverse) {
        // One launch covers the whole set of components in these two cases, both outside the
        // inverse chain, so the factor becomes 1 instead of componentCount and the launch is not
        // repeated for each component.
        bool axisZeroForward = c.dimensionCount == 1 && k.axis == 0 &&
                               (k.uploadIndex == 0 || k.chain != KernelChain::First);
        bool lastAxisFirst = k.axis + 1 == c.dimensionCount && k.uploadIndex == 0;
        if (axisZeroForward || lastAxisFirst) return 1;
    }
    return c.componentCount > 0 ? c.componentCount : 1;
}

// The group count of a span that need not divide the size: the quotient is
// taken in double precision and rounded up, as the counts are defined.
uint64_t ceilOfRealQuotient(double a, double b) { return static_cast<uint64_t>(ceil(a / b)); }

// The inverse part of a convolution transforms every output: one per kernel,
// or with one kernel one per batch entry.
uint64_t convolutionOutputs(const TransformConfig& c) {
    uint64_t kernels = c.kernelCount > 0 ? c.kernelCount : 1;
    return kernels > 1 ? kernels : (c.batchCount > 0 ? c.batchCount : 1);
}

// Counts groups over the whole half-spectrum at once: axisLength[0] / 2 + 1 entries times the
// other dimensions, with 2 * span entries to a group. For lengths 8 by 4 and a span of 4 that is 5
// * 4 = 20 entries, so x = ceil(20 / 8) = 3.
GroupCounts extraKernelCounts(const TransformApp* app, const ScheduledKernel& k, uint64_t components) {
    const TransformConfig& cfg = app->configuration;
    uint64_t elements = cfg.axisLength[0] / 2 + 1;
    for (uint64_t d = 1; d < cfg.dimensionCount; d++) elements *= cfg.axisLength[d];
    uint64_t span = k.upload->groupSpan > 0 ? k.upload->groupSpan : 1;
    uint64_t batch = constantOf(k.upload->state.batchCount);
    if (batch == 0) batch = 1;
    if (k.convolutionInversePart) batch = convolutionOutputs(cfg);
    return GroupCounts{ceilDiv(elements, 2 * span), 1, components * batch};
}

}  // namespace

GroupCounts kernelGroupCounts(const TransformApp* app, const ScheduledKernel& k) {
    const TransformConfig& cfg = app->configuration;
    const uint64_t* sizes = k.plan->axisSizes[k.axis];
    uint64_t components = componentFactor(app, k);
    if (k.chain == KernelChain::Extra) return extraKernelCounts(app, k, components);
    KernelView v = viewOf(k);
    uint64_t length = v.transformLength > 0 ? v.transformLength : 1;
    uint64_t span = v.groupSpan > 0 ? v.groupSpan : 1;
    uint64_t batch = k.convolutionInversePart ? convolutionOutputs(cfg) : cfg.batchCount;
    if (batch == 0) batch = 1;
    uint64_t dims = cfg.dimensionCount;
    GroupCounts g{1, 1, 1};
    if (k.axis == 0 && k.convolutionInversePart && dims == 1) {
        // Multiplying before the single rounding keeps partial groups from adding up: 10 / 4 * 8 /
        // 8 is 2.5 and gives 3 groups.
        g.x = ceilOfRealQuotient(static_cast<double>(sizes[0]) / span * sizes[1], static_cast<double>(length));
        g.z = convolutionOutputs(cfg) * (cfg.componentCount > 0 ? cfg.componentCount : 1);
        return g;
    }
    if (k.axis == 0) {
        uint64_t uploads = k.plan->uploadCount[0];
        uint64_t transforms = sizes[0] / length;  // transforms along one row of axis 0
        uint64_t groupBatch = v.groupBatch > 0 ? v.groupBatch : 1;
        // Groups here take neighbouring transforms by span, while the branches below count by
        // groupBatch.
        if (k.uploadIndex >= 1 || k.chain == KernelChain::Second) {
            g.x = ceilDiv(transforms, span);
            g.y = sizes[1];
        } else if (uploads >= 3) {
            // With three or more uploads x is also rounded up to a multiple of the second upload's
            // length. For example, 1000 transforms at 8 per group need 125 groups, and a length of
            // 16 raises that to 128.
            uint64_t per = k.plan->uploadLength[0][1] > 0 ? k.plan->uploadLength[0][1] : 1;
            uint64_t groups = ceilDiv(transforms, groupBatch);
            g.x = per * ceilDiv(groups, per);
            g.y = sizes[1];
        } else if (uploads == 2) {
            g.x = ceilDiv(transforms, groupBatch);
            g.y = sizes[1];
        } else {
            // A single upload gathers its batch across rows, so groupBatch divides y rather than
            // x.
            g.x = transforms;
            g.y = ceilDiv(sizes[1], groupBatch);
        }
        g.z = components * batch;
        for (uint64_t a = 2; a < dims; a++) g.z *= sizes[a];
        // The halving comes after the grouping above and rounds up, so an odd count keeps its last
        // group: 5 becomes 3.
        if (k.upload->state.r2cPackingHere) g.y = ceilDiv(g.y, 2);
        return g;
    }
    // On the other axes a group spans columns of axis 0, and y stays 1. With 100 columns, a span
    // of 16, 64 points on the axis and a length of 8, x is 6.25 * 64 / 8 = 50, where rounding the
    // columns first would give 56.
    g.x = ceilOfRealQuotient(static_cast<double>(sizes[0]) / span * sizes[k.axis], static_cast<double>(length));
    g.z = components * batch;
    for (uint64_t a = 1; a < dims; a++)
        if (a != k.axis) g.z *= sizes[a];
    return g;
}

// A maxCount of 0 means no limit. Otherwise the pieces are evened out instead of filled to the
// limit: 9 groups with a limit of 4 become three launches of 3. The rounded perPiece stays within
// maxCount, and the last piece keeps at least one group.
GroupSplit splitGroupCount(uint64_t count, uint64_t maxCount) {
    if (maxCount == 0 || count <= maxCount) return GroupSplit{1, count};
    uint64_t pieces = ceilDiv(count, maxCount);
    return GroupSplit{pieces, ceilDiv(count, pieces)};
}

// The last piece takes the remainder: 10 groups with a limit of 4 run as 4, 4 and 2. Expects the
// split that splitGroupCount made from the same count, and piece below split.pieces.
uint64_t groupsInPiece(uint64_t count, GroupSplit split, uint64_t piece) {
    if (split.pieces <= 1) return count;
    if (piece + 1 < split.pieces) return split.perPiece;
    return count - split.perPiece * (split.pieces - 1);
}

// Works in place, and a swap value other than 1 or 2 leaves the counts as they are.
void swapGroupCounts(GroupCounts* g, int64_t groupIdSwap) {
    uint64_t t = g->x;
    if (groupIdSwap == 1) {
        g->x = g->y;
        g->y = t;
    } else if (groupIdSwap == 2) {
        g->x = g->z;
        g->z = t;
    }
}

}  // namespace spekt::internal
