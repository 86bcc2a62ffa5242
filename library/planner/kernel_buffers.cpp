// Per-kernel setup, buffers: block sizes of the buffers the kernel reads and
// writes, its argument slots, and its offsets. The buffers are chosen by the
// same rules the dispatch binds them with (build/buffer_roles.h).
#include <algorithm>
#include <cmath>

#include "planner/buffer_roles.h"
#include "planner/role_query_app.h"
#include "codegen/gen_core.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


namespace planner {
namespace {

struct BufferBlocks {
    int64_t bytes;  // size of one block (the smallest when several)
    int64_t count;  // blocks the data spans
};

// A buffer given as several equally sized blocks is addressed block by
// block; one block (or no size array) is addressed directly.
BufferBlocks blocksOf(const uint64_t* sizes, uint64_t count) {
    if (sizes == nullptr || count == 0) return {0, 1};
    uint64_t smallest = sizes[0], total = 0;
    for (uint64_t i = 0; i < count; i++) {
        smallest = std::min(smallest, sizes[i]);
        total += sizes[i];
    }
    if (count == 1 || smallest == 0) return {(int64_t)sizes[0], 1};
    int64_t blocks = (int64_t)std::ceil((double)total / (double)smallest);
    return {(int64_t)smallest, blocks == 0 ? 1 : blocks};
}

BufferBlocks blocksOfRole(const TransformConfig& c, BufferRole role) {
    switch (role) {
        case BufferRole::Temp: return blocksOf(c.tempBufferSizes, c.tempBufferCount);
        case BufferRole::Input: return blocksOf(c.inputBufferSizes, c.inputBufferCount);
        case BufferRole::Output: return blocksOf(c.outputBufferSizes, c.outputBufferCount);
        case BufferRole::Buffer: break;
    }
    return blocksOf(c.bufferSizes, c.bufferCount);
}

RoleQuery roleQuery(const KernelContext* k) {
    RoleQuery q = {};
    q.inverse = k->inverse;
    q.axis = k->axis;
    q.upload = k->index;
    q.uploadCount = k->uploadCount;
    q.chainIndex = (uint64_t)k->chain;
    q.kernelInverse = k->inverse;
    q.reorderActive = k->st->reorderActive != 0;
    q.uploadsAscending = orderOfKernel(k).ascending;
    q.usesBluestein = k->bluestein;
    q.multiKernelReal = k->st->multiKernelReal != 0;
    q.planHasExtraRealKernel = k->plan->extraRealKernel != 0;
    setApplicationRoleFields(k->app, &q);
    return q;
}

void setSlots(KernelContext* k) {
    AxisUpload* up = k->upload;
    const KernelGenState* st = k->st;
    up->slotCount = 2;
    up->kernelSlot = 0;
    if (st->convolutionHere) {
        up->kernelSlot = 2;
        up->slotCount = 3;
    }
    if (k->cfg->twiddleTableMode == 1) up->slotCount++;
    if (st->useRaderPow) up->slotCount++;
    if (k->bluestein && k->index == 0) up->slotCount++;
    if (k->bluestein && k->last) up->slotCount++;
}

}  // namespace

void setBlocksAndOffsets(KernelGenState* st, const TransformConfig& c, BufferRole input, BufferRole output) {
    BufferBlocks in = blocksOfRole(c, input), out = blocksOfRole(c, output);
    st->inputBlockBytes = in.bytes;
    st->inputBlockCount = in.count;
    st->outputBlockBytes = out.bytes;
    st->outputBlockCount = out.count;
    BufferBlocks kernel = c.convolution ? blocksOf(c.kernelBufferSizes, c.kernelBufferCount) : BufferBlocks{0, 1};
    st->kernelBlockBytes = kernel.bytes;
    st->kernelBlockCount = kernel.count;
    st->useInputOffset = st->useOutputOffset = st->useKernelOffset = 0;
    if (c.offsetsAtDispatch) {
        st->useInputOffset = st->useOutputOffset = 1;
        st->useKernelOffset = c.convolution != 0;
    }
    // The first binding gives each side the offset of the buffer it uses;
    // the dispatch binds the buffers themselves before the first launch.
    setIntConstant(&st->inputOffset, (int64_t)roleOffset(c, input));
    setIntConstant(&st->outputOffset, (int64_t)roleOffset(c, output));
    setIntConstant(&st->kernelOffset, (int64_t)c.kernelBufferOffset);
}

void setBuffersAndSlots(KernelContext* k) {
    RoleQuery q = roleQuery(k);
    setBlocksAndOffsets(k->st, *k->cfg, chooseInputRole(q), chooseOutputRole(q));
    setSlots(k);
    k->upload->bufferArgumentsChanged = 1;
    k->upload->offsetArgumentsChanged = 1;
}

}  // namespace planner

}  // namespace spekt::internal
