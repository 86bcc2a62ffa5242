// Multi-kernel type I: the kernel that reads first takes extension position
// i of the 2b - 2 (cosine) or 2b + 2 (sine) elements from real o, b reals
// to a sequence; the kernel that writes last keeps the b positions that
// are the transform.
#include "kernels/cosine_hook_routines.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_layout.h"

namespace spekt::internal {


namespace {

bool sine(const KernelGenState* st) { return st->dstType == 1; }

// Reals of a sequence.
int64_t realsPerSequence(const KernelGenState* st, int direction) {
    int64_t limit = sidePrefixLimit(st, direction);
    if (limit != 0) return limit;
    int64_t n = st->axisLength.intValue;
    return sine(st) ? (n - 2) / 2 : (n + 2) / 2;
}

}  // namespace

void emitTypeOneReadRemap(KernelGenState* st, CodeValue* i) {
    if (st->status != 0) return;
    CodeValue* o = &st->stageInvocationID;
    int64_t b = realsPerSequence(st, 0);
    int64_t K = sine(st) ? 2 * b + 2 : 2 * b - 2;
    CodeValue zero = immediate(0);
    ifLessImmediate(st, i, K);
    if (sine(st)) {
        // Positions 0 and b + 1 are the zeros of the odd extension.
        CodeValue middle = immediate(b + 1);
        emitIfNotEqual(st, i, &zero);
        emitIfNotEqual(st, i, &middle);
        ifGreaterEqualImmediate(st, i, b + 2);
        CodeValue top = immediate(2 * b + 1);
        emitSub(st, o, &top, i);
        emitElse(st);
        CodeValue one = immediate(1);
        emitSub(st, o, i, &one);
        emitEnd(st);
    } else {
        ifGreaterEqualImmediate(st, i, b);
        CodeValue top = immediate(K);
        emitSub(st, o, &top, i);
        emitElse(st);
        emitAssign(st, o, i);
        emitEnd(st);
    }
    swapValues(st, o, i);
}

void emitTypeOneReadFixup(KernelGenState* st, CodeValue* value) {
    if (st->status != 0 || !sine(st)) return;
    // o names the extension position now: the mirrored half is negated.
    ifGreaterEqualImmediate(st, &st->stageInvocationID, realsPerSequence(st, 0) + 2);
    emitNegate(st, &value->parts[0], &value->parts[0]);
    emitEnd(st);
}

void emitTypeOneReadRestore(KernelGenState* st, CodeValue* i) {
    if (st->status != 0) return;
    swapValues(st, i, &st->stageInvocationID);
    int blocks = sine(st) ? 3 : 1;
    for (int k = 0; k < blocks; k++) emitEnd(st);
}

void emitTypeOneWriteRemap(KernelGenState* st, CodeValue* i) {
    if (st->status != 0) return;
    int64_t b = realsPerSequence(st, 1);
    if (!sine(st)) {
        ifLessImmediate(st, i, b);
        return;
    }
    CodeValue zero = immediate(0);
    ifLessImmediate(st, i, b + 1);
    emitIfNotEqual(st, i, &zero);
    CodeValue* o = &st->stageInvocationID;
    CodeValue one = immediate(1);
    emitSub(st, o, i, &one);
    swapValues(st, o, i);
}

void emitTypeOneWriteRestore(KernelGenState* st, CodeValue* i) {
    if (st->status != 0) return;
    if (!sine(st)) {
        emitEnd(st);
        return;
    }
    emitEnd(st);
    emitEnd(st);
    swapValues(st, &st->stageInvocationID, i);
}

}  // namespace spekt::internal
