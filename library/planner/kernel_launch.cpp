// Per-kernel setup, launch values: the strided flag, group-id exchange and
// work-group shifts, table flags, push constants, the kernel type code and
// the memory types of its input and output.
#include <algorithm>

#include "codegen/gen_core.h"
#include "planner/launch_geometry.h"
#include "core/element_sizes.h"
#include "core/kernel_type_codes.h"
#include "planner/kernel_context.h"
#include "core/planner_constants.h"
#include "planner/planner_math.h"

namespace spekt::internal {


namespace planner {
namespace {

// Kernels of these groups read real data in their last upload.
bool readsRealGroup(int group) {
    // Cosine and sine kinds have real data on both sides, so their groups pass this test and the
    // one in writesRealGroup; a real-to-complex kind is real on one side only.
    return group == kGroupRealForward || group == kGroupRealForwardSplit || isCosineGroup(group);
}

// Kernels of these groups write real data in their first upload.
bool writesRealGroup(int group) {
    return group == kGroupRealInverse || group == kGroupRealInverseSplit || isCosineGroup(group);
}

// The real step runs on axis 0 only; a real kind on another axis keeps
// complex data.
bool realKindOnOtherAxis(int type) {
    return isRealGroup(typeGroup(type)) && typePosition(type) == kPositionOtherAxis;
}

}  // namespace

// The code is a sum: a base for the kernel's position, an offset for the transform kind and one
// more for the split form. setTypeAndMemory takes it apart again with typeGroup and typePosition,
// so the offsets must stay separable.
int kernelTypeCode(uint64_t axis, uint64_t upload, uint64_t uploadCount, int inverse, bool inKernelReal,
                   bool multiKernelRealStyle, uint64_t cosineType, uint64_t sineType, uint64_t axisLength) {
    int type = axis != 0 ? kPositionOtherAxis : upload == 0 ? kPositionAxisZeroFirst : kPositionAxisZeroLater;
    bool several = uploadCount > 1 || multiKernelRealStyle;
    if (inKernelReal) type += (inverse ? kTypeRealInverse : kTypeRealForward) + (several ? kTypeRealSplitOffset : 0);
    uint64_t t = cosineType != 0 ? cosineType : sineType;
    if (t == 1) type += kTypeCosineI;
    if (t == 2) type += inverse ? kTypeCosineIII : kTypeCosineII;
    if (t == 3) type += inverse ? kTypeCosineII : kTypeCosineIII;
    // The parity is that of the configured length, which setTypeAndMemory passes in, not of the
    // possibly padded length in k->length.
    if (t == 4) type += axisLength % 2 == 0 ? kTypeCosineIVEven : kTypeCosineIVOdd;
    if (t != 0 && several) type += kTypeCosineSplitOffset;
    return type;
}

void setLaunchFlags(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    st->stridedAxis = st->forceStridedAccess || k->axis != 0 || k->index > 0;
    // Reads the work-group size, so setWorkGroupSize must have run before this step.
    uint64_t x = (uint64_t)st->groupSize[0].intValue, y = (uint64_t)st->groupSize[1].intValue;
    // Rounded up, so a partly filled wave counts: 48 items with waves of 32 give 2. The lower
    // bound of 1 avoids a division by zero when no wave size is configured.
    st->waveCount = (int64_t)ceilDiv(x * y, std::max<uint64_t>(1, c.waveSize));
    ScheduledKernel sk = {k->plan, k->upload, k->axis, k->index,
                          k->chain ? KernelChain::Second : KernelChain::First, k->inverse, 0};
    GroupCounts g = kernelGroupCounts(k->app, sk);
    uint64_t counts[3] = {g.x, g.y, g.z};
    const uint64_t* maxCount = c.maxGroupCount;
    st->groupIdSwap = 0;
    // Moves the largest count to x when y or z has the tighter limit. With limits 1000, 100, 100
    // and counts 10, 500, 1, y is over its limit; after the swap the counts are 500, 10, 1 and no
    // shift is needed.
    if (maxCount[1] < maxCount[0] && maxCount[1] < counts[1] && counts[0] < counts[1] && counts[1] >= counts[2]) {
        st->groupIdSwap = 1;
        std::swap(counts[0], counts[1]);
    } else if (maxCount[2] < maxCount[0] && maxCount[2] < counts[2] && counts[0] < counts[2] &&
               counts[2] >= counts[1]) {
        st->groupIdSwap = 2;
        std::swap(counts[0], counts[2]);
    }
    // Must follow the swap, because it compares the exchanged counts with the limits of the axes
    // they now occupy.
    for (int i = 0; i < 3; i++) st->useWorkGroupShift[i] = counts[i] > maxCount[i];
    st->useTwiddleLUT = c.twiddleTableMode == 1;
    st->useLUT4Step = c.twiddleTable4Step == 1;
    // Each shifted group axis and each buffer offset in use takes one push-constant entry, so two
    // shifts and an input offset make three entries.
    int64_t flags = st->useWorkGroupShift[0] + st->useWorkGroupShift[1] + st->useWorkGroupShift[2] +
                    st->useInputOffset + st->useOutputOffset + st->useKernelOffset;
    int64_t entry = (int64_t)(c.wideIndexing ? kPushConstantWideBytes : kPushConstantNarrowBytes);
    st->pushConstantBytes = flags * entry;
    st->pushConstantCount = st->pushConstantBytes;
}

int setTypeAndMemory(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    int type = kernelTypeCode(k->axis, k->index, k->uploadCount, k->inverse, k->plan->inKernelReal[k->axis] != 0,
                              st->multiKernelRealStyle != 0, c.cosineTransformType, c.sineTransformType,
                              c.axisLength[k->axis]);
    int group = typeGroup(type);
    bool otherAxis = realKindOnOtherAxis(type);
    // Input is real only where the untransformed data is first read, in the last upload. The
    // second chain of a Bluestein axis continues from the first chain's complex results.
    bool realIn = readsRealGroup(group) && k->last && !otherAxis && !(k->bluestein && k->chain == 1);
    // Real output normally leaves through upload 0. A Bluestein axis of several uploads finishes
    // in the last upload of its second chain, so the real write moves there.
    bool realOut = writesRealGroup(group) &&
                   ((k->index == 0 && !otherAxis &&
                     !(k->bluestein && k->chain == 0 && k->uploadCount > 1)) ||
                    (k->last && k->bluestein && k->chain == 1));
    st->inputBufferType = realIn ? st->inputMemRealType : st->inputMemComplexType;
    st->outputBufferType = realOut ? st->outputMemRealType : st->outputMemComplexType;
    st->inputElementBytes = (int64_t)elementBytesOfType(st->inputBufferType);
    st->outputElementBytes = (int64_t)elementBytesOfType(st->outputBufferType);
    // Convolution kernels are stored as complex data even when this kernel writes real output,
    // hence the complex type here.
    st->kernelElementBytes = c.convolution ? (int64_t)elementBytesOfType(st->outputMemComplexType) : 0;
    return type;
}

}  // namespace planner

}  // namespace spekt::internal
