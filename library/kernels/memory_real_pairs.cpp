// Reals of an even-length type-IV sequence travel two to a complex element:
// real 2m in the x part of element m, real 2m + 1 in its y part. The memory
// walk visits every real once, so neighbouring threads keep touching
// neighbouring addresses; the parity of the real's index picks the part.
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/memory_real.h"

namespace spekt::internal {


namespace {

// stageInvocationID = position % 2, then "if (stageInvocationID == 0) {".
void openEvenPosition(KernelGenState* st, const CodeValue* position) {
    modImmediate(st, &st->stageInvocationID, position, 2);
    CodeValue zero = immediate(0);
    emitIfEqual(st, &st->stageInvocationID, &zero);
}

}  // namespace

void emitRealPairRead(KernelGenState* st, const CodeValue* position) {
    if (st->status != 0) return;
    CodeValue* real = &st->loc_0.parts[0];
    emitGlobalLoad(st, real, &st->inputs, &st->inoutID);
    openEvenPosition(st, position);
    emitSharedStorePart(st, &st->sdataID, 0, real);
    emitElse(st);
    emitSharedStorePart(st, &st->sdataID, 1, real);
    emitEnd(st);
}

void emitRealPairWrite(KernelGenState* st, const CodeValue* position) {
    if (st->status != 0) return;
    CodeValue* real = &st->loc_0.parts[0];
    openEvenPosition(st, position);
    emitSharedLoadPart(st, real, &st->sdataID, 0);
    emitElse(st);
    emitSharedLoadPart(st, real, &st->sdataID, 1);
    emitEnd(st);
    emitGlobalStore(st, &st->outputs, &st->inoutID, real);
}

}  // namespace spekt::internal
