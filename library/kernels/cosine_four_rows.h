// Passes over the sdata rows of a type-IV kernel: the work group's threads
// take the rows x L elements in turn; element k of pass p is
// combinedID mod L of row combinedID / L.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

struct RowPasses {
    int64_t L;        // elements of a row
    int64_t items;    // rows * L
    int64_t threads;  // of the work group
    int64_t passes;
};

// Sets status 6 when the passes do not fit the registers.
RowPasses rowPasses(KernelGenState* st, int64_t L);
// combinedID of pass p, and k = combinedID mod L into `element`; opens the
// bound of a pass that runs past the items (returns whether it did).
bool openRowPass(KernelGenState* st, const RowPasses& r, int64_t p, CodeValue* element);
// target = address of element `element` (an integer variable) in the row of
// combinedID, in the contiguous or the strided shared layout. Uses tempInt.
void rowAddress(KernelGenState* st, const RowPasses& r, CodeValue* target, const CodeValue* element);
// element = (L - 1) - k, the reversed index.
void reversedIndex(KernelGenState* st, const RowPasses& r, CodeValue* element, const CodeValue* k);
// Stores temp[p] of every pass to element k (or L - 1 - k with `reversed`)
// of its row, after a barrier.
void storeRowPasses(KernelGenState* st, const RowPasses& r, bool reversed);

// Opens "if (v < hi) {" (openEnd) and "if (v >= lo) {" (open); returns the
// blocks opened, for closeBlocks.
int openRange(KernelGenState* st, const CodeValue* v, int64_t lo, int64_t hi, bool open, bool openEnd);
void closeBlocks(KernelGenState* st, int blocks);
// r = offset + v (sign > 0) or offset - v, without negative immediates.
void placeSigned(KernelGenState* st, CodeValue* r, const CodeValue* v, int64_t sign, int64_t offset);
// target = where t (< 5L) falls in the 4L-periodic extension of x:
// t, 2L-1-t, t-2L, 4L-1-t or t-4L.
void emitExtensionFold(KernelGenState* st, int64_t L, CodeValue* target, const CodeValue* t);

}  // namespace spekt::internal
