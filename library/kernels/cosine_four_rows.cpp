/*
 * Emits kernel code that walks a work group's rows in passes of one element per thread, and the
 * index fold for type-IV input. rowPasses fixes the layout, openRowPass leaves the running element
 * number in combinedID, and rowAddress derives the row from it, so combinedID must survive until
 * the address is formed. C++ conditions choose what is emitted, while the if helpers open blocks
 * in the generated kernel that need a matching emitEnd.
 */
#include "kernels/cosine_four_rows.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


RowPasses rowPasses(KernelGenState* st, int64_t L) {
    RowPasses r{};
    r.L = L;
    int64_t rows = st->stridedAxis ? groupX(st) : groupY(st);
    r.items = rows * L;
    r.threads = groupX(st) * groupY(st);
    // With 4 rows of L = 5 and 8 threads, 20 items need 3 passes; the last covers numbers 16 to
    // 23, so openRowPass bounds it at 20.
    r.passes = ceilDiv(r.items, r.threads);
    elementsFitRegisters(st, 1, r.passes);
    return r;
}

bool openRowPass(KernelGenState* st, const RowPasses& r, int64_t p, CodeValue* element) {
    int64_t gx = groupX(st), gy = groupY(st);
    if (gy == 1) {
        addImmediate(st, &st->combinedID, &st->localId[0], p * gx);
    } else {
        mulImmediate(st, &st->combinedID, &st->localId[1], gx);
        emitAdd(st, &st->combinedID, &st->combinedID, &st->localId[0]);
        addImmediate(st, &st->combinedID, &st->combinedID, p * r.threads);
    }
    bool partial = (p + 1) * r.threads > r.items;
    if (partial) ifLessImmediate(st, &st->combinedID, r.items);
    modImmediate(st, element, &st->combinedID, r.L);
    return partial;
}

// The row number passes through tempInt, so neither target nor element may be tempInt. Strided
// rows interleave as element * stride + row, contiguous ones use row * stride + element.
void rowAddress(KernelGenState* st, const RowPasses& r, CodeValue* target, const CodeValue* element) {
    divImmediate(st, &st->tempInt, &st->combinedID, r.L);
    if (st->stridedAxis) {
        emitMul(st, target, element, &st->sharedStride, nullptr);
    } else {
        emitMul(st, &st->tempInt, &st->tempInt, &st->sharedStride, nullptr);
        emitAssign(st, target, element);
    }
    emitAdd(st, target, target, &st->tempInt);
}

void reversedIndex(KernelGenState* st, const RowPasses& r, CodeValue* element, const CodeValue* k) {
    CodeValue last = immediate(r.L - 1);
    emitSub(st, element, &last, k);
}

void storeRowPasses(KernelGenState* st, const RowPasses& r, bool reversed) {
    emitBarrier(st);
    bool enabled = openEnabledThreads(st);
    for (int64_t p = 0; p < r.passes && st->status == 0; p++) {
        bool partial = openRowPass(st, r, p, &st->inoutID);
        if (reversed) reversedIndex(st, r, &st->inoutID, &st->inoutID);
        rowAddress(st, r, &st->sdataID, &st->inoutID);
        emitSharedStore(st, &st->sdataID, &st->temp[p]);
        if (partial) emitEnd(st);
    }
    if (enabled) emitEnd(st);
}

// "if (lo <= v && v < hi) {" as two blocks (bounds at the ends are left out).
int openRange(KernelGenState* st, const CodeValue* v, int64_t lo, int64_t hi, bool open, bool openEnd) {
    int blocks = 0;
    if (openEnd) {
        ifLessImmediate(st, v, hi);
        blocks++;
    }
    if (open) {
        ifGreaterEqualImmediate(st, v, lo);
        blocks++;
    }
    return blocks;
}

void closeBlocks(KernelGenState* st, int blocks) {
    for (int b = 0; b < blocks; b++) emitEnd(st);
}

// r = offset + v (sign > 0) or offset - v, without negative immediates in
// the unsigned index arithmetic.
void placeSigned(KernelGenState* st, CodeValue* r, const CodeValue* v, int64_t sign, int64_t offset) {
    // Only the magnitude of offset is kept, so a negative sign needs an offset of zero or more.
    CodeValue c = immediate(offset < 0 ? -offset : offset);
    if (sign < 0) emitSub(st, r, &c, v);
    else if (offset < 0) emitSub(st, r, v, &c);
    else emitAdd(st, r, v, &c);
}

void emitExtensionFold(KernelGenState* st, int64_t L, CodeValue* target, const CodeValue* t) {
    struct Piece { int64_t lo, hi, sign, offset; };
    const Piece pieces[] = {{0, L, 1, 0}, {L, 2 * L, -1, 2 * L - 1}, {2 * L, 3 * L, 1, -2 * L},
                            {3 * L, 4 * L, -1, 4 * L - 1}, {4 * L, 5 * L, 1, -4 * L}};
    for (const Piece& piece : pieces) {
        // The outermost bounds are not tested, so t must already be below 5L. With L = 4, t = 9
        // lies in 8 to 11 and gives 1, and t = 13 gives 15 - 13 = 2.
        int blocks = openRange(st, t, piece.lo, piece.hi, piece.lo > 0, piece.hi < 5 * L);
        placeSigned(st, target, t, piece.sign, piece.offset);
        closeBlocks(st, blocks);
    }
}

}  // namespace spekt::internal
