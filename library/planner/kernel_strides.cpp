// Per-kernel setup, strides: where each element of the kernel's input and
// output lives, in elements of the buffer's type.
#include "codegen/gen_core.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


namespace planner {
namespace {

// Source of the strides of one side: one of the configured stride arrays,
// whose entry d - 1 is the stride of dimension d and whose entry
// dimensionCount - 1 is that of one batch entry.
const uint64_t* inputSource(const KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    bool first = runsFirst(orderOfKernel(k), k->index);
    bool forwardFirst = !k->inverse && k->axis == k->app->firstAxis && first && c.separateInputBuffer;
    bool inverseLast = k->inverse && k->axis == k->app->lastAxis && first && !(k->bluestein && k->chain == 1) &&
                       !c.convolution && c.separateInputBuffer && !c.inverseToInputBuffer;
    return (forwardFirst || inverseLast) ? c.inputBufferStride : c.bufferStride;
}

const uint64_t* outputSource(const KernelContext* k) {
    const TransformConfig& c = *k->cfg;
    const uint64_t* source = c.bufferStride;
    bool firstAxis = k->axis == k->app->firstAxis;
    bool lastToRun = runsLast(orderOfKernel(k), k->index);
    bool inverseOut = k->inverse && firstAxis && c.separateOutputBuffer &&
                      ((lastToRun && !c.convolution) || (k->last && (k->chain == 1 || c.convolution)));
    bool forwardOut = !k->inverse && k->axis == k->app->lastAxis && k->index == 0 && c.separateOutputBuffer;
    if (inverseOut || forwardOut) source = c.outputBufferStride;
    bool backToInput = k->inverse && firstAxis && c.inverseToInputBuffer &&
                       ((lastToRun && c.separateInputBuffer) || (k->last && !k->st->reorderActive));
    if (backToInput) source = c.inputBufferStride;
    return source;
}

// Running products of the axis's size row: the layout of the data between
// the kernels of a multi-kernel axis.
void packedSource(const KernelContext* k, uint64_t* packed) {
    const uint64_t* row = k->plan->axisSizes[k->axis];
    uint64_t product = 1;
    for (int d = 0; d < 4; d++) {
        uint64_t entry = row[d];
        if (d == 0 && k->axis == 0 && k->plan->extraRealKernel) entry += 1;
        product *= entry;
        packed[d] = product;
    }
}

// Six strides: 0 the transform's own elements, then the transformed axis
// first (strided axes), the other dimensions, one batch entry, and one
// component. source[d - 1] is the stride of dimension d.
void layStrides(const KernelContext* k, const uint64_t* source, CodeValue* out) {
    uint64_t dims = k->cfg->dimensionCount;
    uint64_t strides[6] = {1, 0, 0, 0, 0, 0};
    uint64_t next = 1;
    if (k->axis == 0) {
        for (uint64_t d = 1; d < dims; d++) strides[next++] = source[d - 1];
    } else {
        strides[next++] = source[k->axis - 1];
        for (uint64_t d = 1; d < dims; d++)
            if (d != k->axis) strides[next++] = source[d - 1];
    }
    strides[dims] = source[dims - 1];
    if (dims + 1 < 6) strides[dims + 1] = strides[dims] * k->cfg->componentCount;
    for (int i = 0; i < 6; i++) setIntConstant(&out[i], (int64_t)strides[i]);
}

bool inputPacked(const KernelContext* k) {
    if (k->uploadCount <= 1) return false;
    if (!k->bluestein) return !runsFirst(orderOfKernel(k), k->index);
    return !k->last || k->chain == 1;
}

bool outputPacked(const KernelContext* k) {
    if (k->uploadCount <= 1) return false;
    if (!k->bluestein) return !runsLast(orderOfKernel(k), k->index);
    return !k->last || k->chain == 0;
}

// Real data seen through the complex layout: strides counted in reals.
void scaleStrides(const KernelContext* k, CodeValue* strides, bool doubled) {
    uint64_t dims = k->cfg->dimensionCount;
    for (uint64_t i = 1; i <= dims + 1 && i < 6; i++) {
        if (doubled) strides[i].intValue *= 2;
        if (k->plan->extraRealKernel) strides[i].intValue /= 2;
    }
}

bool writesInverseResult(const KernelContext* k) {
    if (k->bluestein) return k->last && (k->chain == 1 || k->uploadCount == 1);
    return runsLast(orderOfKernel(k), k->index);
}

}  // namespace

void setStrides(KernelContext* k) {
    KernelGenState* st = k->st;
    const TransformConfig& c = *k->cfg;
    uint64_t packed[4];
    packedSource(k, packed);
    layStrides(k, inputPacked(k) ? packed : inputSource(k), st->inputStride);
    layStrides(k, outputPacked(k) ? packed : outputSource(k), st->outputStride);
    if (k->axis != 0) return;
    bool realData = k->plan->inKernelReal[0] != 0 || k->plan->extraRealKernel != 0;
    if (!realData) return;
    if (!k->inverse && k->last && k->chain == 0) scaleStrides(k, st->inputStride, !c.separateInputBuffer);
    if (k->inverse && writesInverseResult(k)) {
        bool doubled = !(c.separateInputBuffer && c.inverseToInputBuffer) && !c.separateOutputBuffer;
        scaleStrides(k, st->outputStride, doubled);
    }
}

}  // namespace planner

}  // namespace spekt::internal
