// Real-valued memory of the cosine and sine kernels of types I to III.
#include "kernels/memory_cosine.h"

#include "core/kernel_type_codes.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


int64_t cosineSideLength(const KernelGenState* st, int direction, int type, int64_t length) {
    if (typeGroup(type) != kGroupCosineI) return length;
    // A prefix limit already names the reals.
    bool limited = direction == kMemoryRead ? st->zeroPadLimitInput : st->zeroPadLimitOutput;
    if (limited) return length;
    return st->dstType == 1 ? (length - 2) / 2 : (length + 2) / 2;
}

bool sineOneShifted(const KernelGenState* st, int type) {
    return typeGroup(type) == kGroupCosineI && st->dstType == 1 && !st->multiKernelRealStyle;
}

bool readSkipsSineZeros(const KernelGenState* st, int type) {
    return typeGroup(type) == kGroupCosineISplit && st->dstType == 1;
}

void emitSineOneShift(KernelGenState* st) {
    if (st->stridedAxis) emitAdd(st, &st->sdataID, &st->sdataID, &st->sharedStride);
    else addImmediate(st, &st->sdataID, &st->sdataID, 1);
}

}  // namespace spekt::internal
