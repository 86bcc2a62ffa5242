// The kernels of one dispatch in queue order, and the values of a kernel
// that the dispatch and the launch geometry read.
#include "planner/kernel_schedule.h"

#include "core/launch_shape.h"
#include "core/upload_order.h"

namespace spekt::internal {


// The test comes before the cast because a negative value would turn into a huge unsigned count.
uint64_t constantOf(const CodeValue& v) { return v.intValue > 0 ? static_cast<uint64_t>(v.intValue) : 0; }

// Copies the state that the planner steps have filled, so the kernel's parameters must be decided
// before a view is taken.
KernelView viewOf(const ScheduledKernel& k) {
    const KernelGenState& st = k.upload->state;
    KernelView v{};
    v.transformLength = constantOf(st.transformLength);
    int64_t shape[3];
    launchGroupShape(st, shape);
    // Clamped for the same reason as in constantOf; a size of 0 means that the shape is not a
    // positive constant.
    for (int i = 0; i < 3; i++) v.groupSize[i] = shape[i] > 0 ? (uint64_t)shape[i] : 0;
    v.groupSpan = k.upload->groupSpan;
    v.groupBatch = k.upload->groupBatch;
    v.useBluestein = st.useBluestein != 0;
    v.bluesteinConvolutionHere = st.bluesteinConvolutionHere != 0;
    // Launching needs no distinction between multiplication before and after the transform, so the
    // two flags are merged.
    v.bluesteinMultiplyHere = st.bluesteinPreMultiplyHere != 0 || st.bluesteinPostMultiplyHere != 0;
    v.bluesteinInverse = st.bluesteinInverse != 0;
    v.useRaderPow = st.useRaderPow != 0;
    v.multiKernelReal = st.multiKernelReal != 0;
    return v;
}

namespace {

// ---------------------------------------------------------------------------
// Kernel order.
// ---------------------------------------------------------------------------

struct Scheduler {
    TransformApp* app;
    ScheduledKernel* out;
    int count;

    void add(DirectionPlan* plan, AxisUpload* upload, uint64_t axis, uint64_t index, KernelChain chain,
             int inverse, int convolutionInversePart) {
        // Keeps the writes inside the caller's array, which must have room for
        // kMaxScheduledKernels entries.
        if (count >= kMaxScheduledKernels) return;
        out[count++] = ScheduledKernel{plan, upload, axis, index, chain, inverse, convolutionInversePart};
    }
    bool hasSecondChain(const DirectionPlan* plan, uint64_t axis) const {
        // A single-upload Bluestein axis does the forward part, the multiplication and the
        // backward part in one kernel, so it needs no second chain.
        return app->usesBluestein[axis] && plan->uploadCount[axis] > 1;
    }
    // The first chain in the axis's upload order (core/upload_order.h),
    // then the second chain's uploads 1, 2, ...
    void axisInUploadOrder(DirectionPlan* plan, uint64_t axis, int inverse) {
        uint64_t count = plan->uploadCount[axis];
        // reorderActive is written by setIdentity, so the parameters of upload 0 must be decided
        // before the schedule is built. All uploads of an axis get the same value, so reading one
        // is enough; the count is tested first for an axis without uploads.
        bool reorder = count > 0 && plan->uploads[axis][0].state.reorderActive != 0;
        UploadOrder order = uploadOrderOf(inverse, reorder, app->usesBluestein[axis] != 0, count);
        for (uint64_t p = 0; p < count; p++) {
            uint64_t u = uploadAtPosition(order, p);
            add(plan, &plan->uploads[axis][u], axis, u, KernelChain::First, inverse, 0);
        }
        if (!hasSecondChain(plan, axis)) return;
        // Starts at 1 because upload 0 of the first chain holds the convolution and also begins
        // the way back. An axis of 3 uploads thus gives 3 + 2 = 5 kernels.
        for (uint64_t u = 1; u < plan->uploadCount[axis]; u++)
            add(plan, &plan->secondUploads[axis][u], axis, u, KernelChain::Second, inverse, 0);
    }
    void extraKernel(DirectionPlan* plan, int inverse, int convolutionInversePart) {
        if (plan->extraRealKernel)
            add(plan, &plan->extraUpload, 0, 0, KernelChain::Extra, inverse, convolutionInversePart);
    }
    // Inverse part of a convolution: uploads from `first` ascending.
    void axisAscending(DirectionPlan* plan, uint64_t axis, uint64_t first) {
        // Both flags are 1 here: the kernels follow the inverse plan's rules although they run
        // inside a forward dispatch.
        for (uint64_t u = first; u < plan->uploadCount[axis]; u++)
            add(plan, &plan->uploads[axis][u], axis, u, KernelChain::First, 1, 1);
    }
    bool omitted(uint64_t axis) const { return app->configuration.omitAxis[axis] != 0; }
};

// Axis 0 goes first because its real data must become complex before the other axes run. Omitting
// axis 0 also drops the extra kernel.
void scheduleForward(Scheduler& s) {
    const TransformConfig& c = s.app->configuration;
    DirectionPlan* plan = s.app->forwardPlan;
    uint64_t dims = c.dimensionCount;
    if (!s.omitted(0)) {
        s.axisInUploadOrder(plan, 0, 0);
        s.extraKernel(plan, 0, 0);
    }
    for (uint64_t a = 1; a < dims; a++)
        if (!s.omitted(a)) s.axisInUploadOrder(plan, a, 0);
    if (!c.convolution || s.app->inversePlan == nullptr) return;
    // The kernel multiplication sits in the last axis's forward kernel, which
    // also does the first inverse kernel's work.
    DirectionPlan* inv = s.app->inversePlan;
    // Adds nothing when the last axis has a single upload, as the forward kernel has then done all
    // of that axis's inverse work.
    s.axisAscending(inv, dims - 1, 1);
    // The decrement sits in the test so that the unsigned counter stops after axis 0 instead of
    // wrapping. The extra kernel comes before axis 0 here, the reverse of the forward order.
    for (uint64_t a = dims - 1; a-- > 0;) {
        if (a == 0) s.extraKernel(inv, 1, 1);
        s.axisAscending(inv, a, 0);
    }
}

// Mirrors the forward order: the last axis first, then the extra kernel, then axis 0. With three
// dimensions the loop visits axes 2 and 1.
void scheduleInverse(Scheduler& s) {
    DirectionPlan* plan = s.app->inversePlan;
    for (uint64_t a = s.app->configuration.dimensionCount; a-- > 1;)
        if (!s.omitted(a)) s.axisInUploadOrder(plan, a, 1);
    if (s.omitted(0)) return;
    s.extraKernel(plan, 1, 0);
    s.axisInUploadOrder(plan, 0, 1);
}

}  // namespace

// Any direction other than kInverse counts as forward. A missing plan gives an empty schedule and
// the result 0.
int scheduleKernels(TransformApp* app, int direction, ScheduledKernel* out) {
    Scheduler s{app, out, 0};
    if (direction == kInverse) {
        if (app->inversePlan != nullptr) scheduleInverse(s);
    } else if (app->forwardPlan != nullptr) {
        scheduleForward(s);
    }
    return s.count;
}

}  // namespace spekt::internal
