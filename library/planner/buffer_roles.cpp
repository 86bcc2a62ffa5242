/*
 * Picks the buffer each kernel reads and writes by pure tests on one RoleQuery. The order of the
 * tests is the rule: the caller's separate input or output is tried first, then Output for several
 * convolution kernels, and after these the choice falls mostly between Buffer and Temp. First and
 * final follow the running order in UploadOrder, not the upload number alone. Input and output are
 * chosen by separate functions, so a change to one must keep each kernel reading where the one
 * before it wrote.
 */
#include "planner/buffer_roles.h"

#include "core/upload_order.h"

namespace spekt::internal {


namespace {

UploadOrder orderOf(const RoleQuery& q) { return UploadOrder{q.uploadCount, q.uploadsAscending != 0}; }
bool isFirst(const RoleQuery& q) { return runsFirst(orderOf(q), q.upload); }
bool isFinal(const RoleQuery& q) { return runsLast(orderOf(q), q.upload); }
bool onFirstAxis(const RoleQuery& q) { return q.axis == q.firstAxis; }
bool onLastAxis(const RoleQuery& q) { return q.axis == q.lastAxis; }

// The kernel that reads the caller's separate input: the forward plan's first
// kernel of the first axis, or the inverse plan's first kernel of the last axis
// unless the inverse writes its result back into the input buffer.
bool readsSeparateInput(const RoleQuery& q) {
    if (!isFirst(q) || !q.separateInput || q.chainIndex != 0) return false;
    if (onFirstAxis(q) && !q.inverse) return true;
    return onLastAxis(q) && q.inverse && !(q.axis == 0 && q.multiKernelReal) && !q.convolution &&
           !q.inverseToInput;
}

// Directions whose last kernel lands in the caller's separate output.
bool outputAxisOfDirection(const RoleQuery& q) {
    return (onFirstAxis(q) && q.inverse) || (onLastAxis(q) && !q.inverse && !q.convolution);
}

bool writesSeparateOutput(const RoleQuery& q) {
    if (!q.separateOutput) return false;
    if (isFinal(q) && !q.usesBluestein &&
        (outputAxisOfDirection(q) || (onFirstAxis(q) && q.convolution && q.dimensionCount == 1)))
        return true;
    // A Bluestein axis of several uploads ends on the upload that began it, in chain 1, hence
    // isFirst here where other axes test isFinal. With one upload, chain 0 passes as well.
    return isFirst(q) && q.usesBluestein && (q.chainIndex == 1 || q.uploadCount == 1) && outputAxisOfDirection(q);
}

bool inverseBackIntoInput(const RoleQuery& q) {
    return q.inverse && onFirstAxis(q) && q.separateInput && q.inverseToInput;
}

BufferRole multiKernelOutput(const RoleQuery& q) {
    if (inverseBackIntoInput(q) &&
        ((isFinal(q) && !q.usesBluestein) ||
         (isFirst(q) && q.kernelInverse && q.usesBluestein && q.chainIndex == 1)))
        return BufferRole::Input;
    if (q.reorderActive && !isFinal(q)) return BufferRole::Temp;
    // Two Bluestein uploads without reordering: chain 0 runs upload 1 from Buffer to Temp, then
    // upload 0 from Temp to Temp; chain 1 stays in Temp until upload 1 writes Buffer.
    if (!q.usesBluestein || (isFirst(q) && q.chainIndex == 1)) return BufferRole::Buffer;
    return BufferRole::Temp;
}

}  // namespace

BufferRole chooseInputRole(const RoleQuery& q) {
    if (readsSeparateInput(q)) return BufferRole::Input;
    if (isFinal(q) && q.kernelCount > 1 && q.inverse && !q.convolution) return BufferRole::Output;
    if ((!q.reorderActive && !q.usesBluestein) || q.uploadCount <= 1) return BufferRole::Buffer;
    if (isFirst(q) && (q.reorderActive || (q.usesBluestein && q.chainIndex == 0))) {
        // With reordering and kernelCount 1 the inverse extra kernel leaves its result in Temp, so
        // the first upload has to read it there.
        bool extraFirst = q.axis == 0 && q.planHasExtraRealKernel && q.reorderActive && q.inverse;
        return extraFirst ? BufferRole::Temp : BufferRole::Buffer;
    }
    return BufferRole::Temp;
}

BufferRole chooseOutputRole(const RoleQuery& q) {
    if (writesSeparateOutput(q)) return BufferRole::Output;
    if (q.kernelCount > 1 && (q.inverse || onLastAxis(q))) return BufferRole::Output;
    // Three reordered uploads without Bluestein or separate buffers, kernelCount 1: upload 2 goes
    // from Buffer to Temp, upload 1 stays in Temp, upload 0 returns to Buffer.
    if (q.uploadCount > 1 && (q.reorderActive || q.usesBluestein)) return multiKernelOutput(q);
    if (isFinal(q) && inverseBackIntoInput(q)) return BufferRole::Input;
    return BufferRole::Buffer;
}

void chooseExtraKernelRoles(const RoleQuery& q, BufferRole* input, BufferRole* output) {
    bool manyKernels = q.kernelCount > 1 && !q.convolution;
    if (!q.inverse) {
        // Forward, the kernel works in place on the finished axis, so one role serves both sides.
        // With uploadCount 1 the copy passes isFirst and isFinal, and also the Bluestein test in
        // chain 0.
        RoleQuery asForward = q;  // upload 0 that is both first and final
        asForward.upload = 0;
        asForward.uploadCount = 1;
        BufferRole role = BufferRole::Buffer;
        if (writesSeparateOutput(asForward) || (q.kernelCount > 1 && onLastAxis(q))) role = BufferRole::Output;
        *input = role;
        *output = role;
        return;
    }
    if (q.uploadCount == 1 && q.separateInput && q.chainIndex == 0 && q.lastAxis == 0 && !q.convolution &&
        !q.inverseToInput)
        *input = BufferRole::Input;
    else
        *input = manyKernels ? BufferRole::Output : BufferRole::Buffer;
    if (manyKernels)
        *output = BufferRole::Output;
    else
        *output = q.reorderActive ? BufferRole::Temp : BufferRole::Buffer;
}

// The names are indexed by the enum value, so their order must follow BufferRole.
const char* bufferRoleName(BufferRole role) {
    static const char* const kNames[] = {"buffer", "tempBuffer", "inputBuffer", "outputBuffer"};
    return kNames[static_cast<int>(role)];
}

}  // namespace spekt::internal
