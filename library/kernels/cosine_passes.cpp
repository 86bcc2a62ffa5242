// Passes of the cosine steps over the elements of a work group's sequences.
#include "kernels/cosine_passes.h"

#include "kernels/generator_helpers.h"

namespace spekt::internal {


CosinePasses cosinePasses(const KernelGenState* st, int64_t length, bool strided) {
    CosinePasses w{};
    w.strided = strided;
    w.length = length;
    w.rows = st->stridedAxis ? groupX(st) : groupY(st);
    // A pass advances each sequence by the group size along the transform, so length 10 with 4
    // threads along it takes 3 passes in either enumeration.
    int64_t along = (strided || st->stridedAxis) ? groupY(st) : groupX(st);
    w.count = ceilDiv(length, along);
    return w;
}

bool openCosinePass(KernelGenState* st, const CosinePasses& w, int64_t p) {
    int64_t gx = groupX(st), gy = groupY(st);
    if (w.strided) {
        addImmediate(st, &st->combinedID, &st->localId[1], p * gy);
        // Whether the pass overruns is decided here while generating, so full passes carry no test
        // in the kernel.
        return openIfLess(st, (p + 1) * gy > w.length, &st->combinedID, w.length);
    }
    if (gy == 1) {
        addImmediate(st, &st->combinedID, &st->localId[0], p * gx);
    } else {
        mulImmediate(st, &st->combinedID, &st->localId[1], gx);
        addImmediate(st, &st->combinedID, &st->combinedID, p * gx * gy);
        emitAdd(st, &st->combinedID, &st->combinedID, &st->localId[0]);
    }
    int64_t items = w.rows * w.length;
    return openIfLess(st, (p + 1) * gx * gy > items, &st->combinedID, items);
}

bool cosinePassHoldsFirst(const KernelGenState* st, const CosinePasses& w, int64_t p) {
    if (w.strided) return p == 0;
    int64_t threads = groupX(st) * groupY(st);
    // First elements sit at multiples of length: with length 10, 4 rows and 16 threads, 0 and 10
    // fall in pass 0, 20 and 30 in pass 1, and pass 2 holds none.
    for (int64_t r = 0; r < w.rows; r++)
        if (r * w.length >= p * threads && r * w.length < (p + 1) * threads) return true;
    return false;
}

// The product is written to r before the row term is added, so r may be e itself. In linear
// enumeration scratch is filled first and must differ from both.
void cosineRowAddress(KernelGenState* st, const CosinePasses& w, CodeValue* r, const CodeValue* e,
                      CodeValue* scratch) {
    if (w.strided) {
        emitMul(st, r, e, &st->sharedStride, nullptr);
        emitAdd(st, r, r, &st->localId[0]);
        return;
    }
    divImmediate(st, scratch, &st->combinedID, w.length);
    if (st->stridedAxis) {
        emitMul(st, r, e, &st->sharedStride, nullptr);
        emitAdd(st, r, r, scratch);
        return;
    }
    emitMul(st, scratch, scratch, &st->sharedStride, nullptr);
    emitAdd(st, r, e, scratch);
}

int64_t cosineStepLength(const KernelGenState* st, int index) {
    int64_t a = st->axisId;
    // Any other index, or a side without a limit, falls through to the full transform length.
    if (index == 0 && st->zeroPadLimitInput) return st->zeroPadReadLimit[a];
    if (index == 1 && st->zeroPadLimitOutput) return st->zeroPadWriteLimit[a];
    return lengthOf(st);
}

}  // namespace spekt::internal
