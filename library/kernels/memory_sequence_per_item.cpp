// Read and write of kernels whose work-items each hold one whole sequence
// (planner: sequencePerItem). Work-item x of group y takes sequence
// y * groupSize[0] + x and moves its elements between global memory and its
// registers directly: no shared-memory transposition and no barrier, which
// on a CPU device is where the time of short transforms goes.
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/memory_sequence_per_item.h"

namespace spekt::internal {


namespace {

const CodeValue* stridesOf(const KernelGenState* st, int direction) {
    return direction == kMemoryRead ? st->inputStride : st->outputStride;
}

// inoutID_y = the work-item's sequence; shiftZ = the offsets of the higher
// dimensions, the batch and the buffer of the side.
// The offsets come first: they use inoutID_y as scratch.
void sequenceOfItem(KernelGenState* st, int direction) {
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    emitHigherDimensionOffsets(st, direction, false);
    emitAssign(st, &st->inoutID_y, &st->localId[0]);
    if (st->axisSizes[1].intValue >= 2) {
        emitAssign(st, &st->shiftY, &st->groupId[1]);
        if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
        mulImmediate(st, &st->shiftY, &st->shiftY, groupX(st));
        emitAdd(st, &st->inoutID_y, &st->inoutID_y, &st->shiftY);
    }
}

}  // namespace

void emitSequencePerItemReadWrite(KernelGenState* st, int direction) {
    if (st->status != 0) return;
    bool reading = direction == kMemoryRead;
    sequenceOfItem(st, direction);
    const CodeValue* S = stridesOf(st, direction);
    // The last group may reach past the last sequence.
    bool partial = st->axisSizes[1].intValue % groupX(st) != 0;
    if (partial) emitIfLess(st, &st->inoutID_y, &st->axisSizes[1]);
    emitMul(st, &st->inoutID, &st->inoutID_y, &S[1], nullptr);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
    for (int64_t j = 0; j < lengthOf(st); j++) {
        if (j > 0) emitAdd(st, &st->inoutID, &st->inoutID, &S[0]);
        if (reading) emitGlobalLoad(st, &st->temp[j], &st->inputs, &st->inoutID);
        else emitGlobalStore(st, &st->outputs, &st->inoutID, &st->temp[j]);
    }
    if (partial) emitEnd(st);
}

}  // namespace spekt::internal
