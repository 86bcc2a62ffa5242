// Real-to-complex unpacking (type 500 with packing): each sdata row holds
// Z, the transform of A + i*B. A's spectrum is E[k] = (Z[k] + conj Z[M-k]) / 2
// and B's is O[k] = -i (Z[k] - conj Z[M-k]) / 2, k = 0 .. P-1, P = M/2 + 1.
// Item c of the group's rows * 2P items is k = c mod P of row c / 2P, of
// A when (c / P) is even and of B when it is odd: the order in which the
// write step walks the two sequences of a row.
#include "kernels/real_steps.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

struct ItemShape {
    bool strided;
    int64_t M, P;
    int64_t threads;  // of the whole group
    int64_t items;    // rows * 2P
};

ItemShape itemShape(const KernelGenState* st) {
    ItemShape s{};
    s.strided = st->stridedAxis != 0;
    // With a write limit (Bluestein's padding) the spectrum is the prefix.
    s.M = st->zeroPadLimitOutput ? st->zeroPadWriteLimit[st->axisId] : lengthOf(st);
    s.P = s.M / 2 + 1;
    s.threads = groupX(st) * groupY(st);
    int64_t rows = s.strided ? groupX(st) : groupY(st);
    s.items = rows * 2 * s.P;
    return s;
}

void itemIndex(KernelGenState* st, int64_t e) {
    int64_t gx = groupX(st), gy = groupY(st);
    if (gy == 1) {
        addImmediate(st, &st->combinedID, &st->localId[0], e * gx);
        return;
    }
    mulImmediate(st, &st->combinedID, &st->localId[1], gx);
    addImmediate(st, &st->combinedID, &st->combinedID, e * gx * gy);
    emitAdd(st, &st->combinedID, &st->combinedID, &st->localId[0]);
}

// sdataID = row element sdataID of the item's row (tempInt: the row term).
void inRow(KernelGenState* st, const ItemShape& s) {
    if (s.strided) emitMul(st, &st->sdataID, &st->sdataID, &st->sharedStride, nullptr);
    emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
}

// loc_0 = Z[k], w = Z[(M - k) mod M].
void loadPair(KernelGenState* st, const ItemShape& s) {
    modImmediate(st, &st->sdataID, &st->combinedID, s.P);
    divImmediate(st, &st->tempInt, &st->combinedID, 2 * s.P);
    if (!s.strided) emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
    inRow(st, s);
    emitSharedLoad(st, &st->loc_0, &st->sdataID);
    modImmediate(st, &st->sdataID, &st->combinedID, s.P);
    CodeValue M = immediate(s.M);
    emitSub(st, &st->sdataID, &M, &st->sdataID);
    emitIfEqual(st, &st->sdataID, &M);
    CodeValue zero = immediate(0);
    emitAssign(st, &st->sdataID, &zero);
    emitEnd(st);
    inRow(st, s);
    emitSharedLoad(st, &st->w, &st->sdataID);
}

// reg = E[k] for the first sequence of the row, O[k] for the second.
void separate(KernelGenState* st, const ItemShape& s, CodeValue* reg) {
    divImmediate(st, &st->tempInt, &st->combinedID, s.P);
    modImmediate(st, &st->tempInt, &st->tempInt, 2);
    CodeValue zero = immediate(0);
    CodeValue* z = &st->loc_0;
    CodeValue* mirror = &st->w;
    emitIfEqual(st, &st->tempInt, &zero);
    emitAdd(st, &reg->parts[0], &z->parts[0], &mirror->parts[0]);  // Re Z[k] + Re Z[M-k]
    emitSub(st, &reg->parts[1], &z->parts[1], &mirror->parts[1]);  // Im Z[k] - Im Z[M-k]
    emitElse(st);
    emitAdd(st, &reg->parts[0], &z->parts[1], &mirror->parts[1]);  // Im Z[k] + Im Z[M-k]
    emitSub(st, &reg->parts[1], &mirror->parts[0], &z->parts[0]);  // Re Z[M-k] - Re Z[k]
    emitEnd(st);
    CodeValue half = realImmediate(st, 0.5L);
    emitMul(st, reg, reg, &half, nullptr);
}

}  // namespace

void emitRealToComplexUnpacking(KernelGenState* st, int type) {
    (void)type;
    if (st->status != 0) return;
    ItemShape s = itemShape(st);
    int64_t passes = ceilDiv(s.items, s.threads);
    if (!elementsFitRegisters(st, 1, passes)) return;
    // The write lands where other work-items read (in place): the fence
    // orders the group's global reads before it.
    emitGlobalBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t e = 0; e < passes; e++) {
        itemIndex(st, e);
        bool partial = (e + 1) * s.threads > s.items;
        if (partial) ifLessImmediate(st, &st->combinedID, s.items);
        loadPair(st, s);
        separate(st, s, &st->temp[e]);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
    st->directOutput = 1;
}

}  // namespace spekt::internal
