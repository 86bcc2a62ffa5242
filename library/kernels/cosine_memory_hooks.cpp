// Dispatch of the multi-kernel cosine hooks by kind and direction, and the
// real element access they surround.
#include "kernels/cosine_memory_hooks.h"

#include "core/kernel_type_codes.h"
#include "kernels/cosine_hook_routines.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// The side whose reals are in even-odd order: the read of a 1210 axis, the
// write of a 1310 axis.
bool evenOddSide(int group, int direction) {
    return (group == kGroupCosineIISplit && direction == kMemoryRead) ||
           (group == kGroupCosineIIISplit && direction == kMemoryWrite);
}

// The read of a 1310 axis takes element N - i as the y part.
bool readsPartner(int group, int direction) { return group == kGroupCosineIIISplit && direction == kMemoryRead; }

int32_t sideType(const KernelGenState* st, int direction) {
    return direction == kMemoryRead ? st->inputBufferType : st->outputBufferType;
}

// tempInt = the buffer index of axis position inoutID2 in the access's
// sequence: inoutID names the position's element, so the sequence's offset
// is inoutID less the position.
void partnerIndex(KernelGenState* st, const CodeValue* position) {
    const CodeValue* S = st->inputStride;
    if (st->axisId == 0) {
        emitSub(st, &st->tempInt, &st->inoutID, position);
        emitAdd(st, &st->tempInt, &st->tempInt, &st->inoutID2);
        return;
    }
    emitMul(st, &st->tempInt, position, &S[1], nullptr);
    emitSub(st, &st->tempInt, &st->inoutID, &st->tempInt);
    emitMul(st, &st->blockInvocationID, &st->inoutID2, &S[1], nullptr);
    emitAdd(st, &st->tempInt, &st->tempInt, &st->blockInvocationID);
}

}  // namespace

bool cosineHooksApply(const KernelGenState* st, int direction, int type) {
    int group = typeGroup(type);
    // Type IV forms its complex values in its own access.
    bool split = group == kGroupCosineISplit || group == kGroupCosineIISplit || group == kGroupCosineIIISplit;
    return split && typeShape(sideType(st, direction)) == kShapeReal;
}

void emitCosineIndexRemap(KernelGenState* st, CodeValue* index, int direction, int type) {
    if (st->status != 0 || !cosineHooksApply(st, direction, type)) return;
    int group = typeGroup(type);
    if (group == kGroupCosineISplit) {
        if (direction == kMemoryRead) emitTypeOneReadRemap(st, index);
        else emitTypeOneWriteRemap(st, index);
    } else if (evenOddSide(group, direction)) {
        emitEvenOddRemap(st, index, direction);
    } else {
        emitQuarterWaveRemap(st, index, direction);
    }
}

void emitCosineValueFixup(KernelGenState* st, CodeValue* index, CodeValue* value, int direction, int type) {
    if (st->status != 0 || !cosineHooksApply(st, direction, type)) return;
    int group = typeGroup(type);
    if (group == kGroupCosineISplit) {
        if (direction == kMemoryRead) emitTypeOneReadFixup(st, value);
    } else if (evenOddSide(group, direction)) {
        emitEvenOddFixup(st, index, value);
    } else {
        emitQuarterWaveFixup(st, index, value, direction);
    }
}

void emitCosineIndexRestore(KernelGenState* st, CodeValue* index, int direction, int type) {
    if (st->status != 0 || !cosineHooksApply(st, direction, type)) return;
    int group = typeGroup(type);
    if (group == kGroupCosineISplit) {
        if (direction == kMemoryRead) emitTypeOneReadRestore(st, index);
        else emitTypeOneWriteRestore(st, index);
    } else if (evenOddSide(group, direction)) {
        emitEvenOddRestore(st, index);
    } else {
        emitQuarterWaveRestore(st, index, direction);
    }
}

void emitCosineRealAccess(KernelGenState* st, CodeValue* index, CodeValue* reg, bool direct, int direction,
                          int type) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    if (direction == kMemoryRead) {
        zeroInitialize(st, value);
        emitGlobalLoad(st, &value->parts[0], &st->inputs, &st->inoutID);
        if (readsPartner(typeGroup(type), direction)) {
            partnerIndex(st, index);
            emitGlobalLoad(st, &value->parts[1], &st->inputs, &st->tempInt);
        }
        emitCosineValueFixup(st, index, value, direction, type);
        if (!direct) emitSharedStore(st, &st->sdataID, value);
        return;
    }
    if (!direct) emitSharedLoad(st, value, &st->sdataID);
    emitCosineValueFixup(st, index, value, direction, type);
    // The transform of the odd extension is -i times the sine transform.
    bool sineOne = typeGroup(type) == kGroupCosineISplit && st->dstType == 1;
    if (sineOne) emitNegate(st, &value->parts[1], &value->parts[1]);
    emitGlobalStore(st, &st->outputs, &st->inoutID, &value->parts[sineOne ? 1 : 0]);
}

}  // namespace spekt::internal
