// Real-valued memory of the in-kernel real-to-complex kernels: a real
// sequence travels in the x parts of a complex sequence, and with packing a
// second one in the y parts.
#include "kernels/memory_real.h"

#include "core/kernel_type_codes.h"
#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

bool sideHoldsReals(const KernelGenState* st, int direction) {
    int32_t type = direction == kMemoryRead ? st->inputBufferType : st->outputBufferType;
    return typeShape(type) == kShapeReal;
}

// The partner is the next sequence, so its element lies one dimension-1 stride past the element
// just accessed.
const CodeValue* partnerStride(const KernelGenState* st, int direction) {
    return direction == kMemoryRead ? &st->inputStride[1] : &st->outputStride[1];
}

// An odd sequence count leaves the last sequence without a partner.
bool openPartnerExists(KernelGenState* st) {
    // The parity is known while generating, so an even count emits no test. With 5 sequences the
    // emitted test is inoutID_y < 4, which keeps sequence 4 from touching a sixth. A true result
    // means a block was left open, and the caller must close it with emitEnd.
    int64_t sequences = st->axisSizes[1].intValue;
    if (sequences % 2 == 0) return false;
    ifLessImmediate(st, &st->inoutID_y, sequences - 1);
    return true;
}

}  // namespace

RealSide realSideOf(const KernelGenState* st, int direction, int type) {
    int group = typeGroup(type);
    bool reading = direction == kMemoryRead;
    RealSide side{};
    side.realMemory = sideHoldsReals(st, direction);
    // The spectrum is what an inverse kernel reads and what a forward kernel writes; the opposite
    // side of either keeps its full length.
    side.halfSpectrum = (group == kGroupRealInverse && reading) || (group == kGroupRealForward && !reading);
    bool oneKernelCosine = isCosineGroup(group) && st->uploadCount == 1;
    side.paired = (group == kGroupRealForward || group == kGroupRealInverse || oneKernelCosine) &&
                  st->r2cPackingHere != 0;
    side.sineOne = side.realMemory && !reading && st->dstType == 1 &&
                   (group == kGroupCosineI || group == kGroupCosineISplit);
    side.pairsAlong = side.realMemory && oneKernelCosine && group == kGroupCosineIVEven;
    side.typeFourAccess = side.realMemory && (group == kGroupCosineIVEvenSplit || group == kGroupCosineIVOddSplit);
    bool split = st->uploadCount > 1 && st->chainIndex == 0;
    // Upload ids count down in both directions: with 3 uploads the inverse starts at id 2, and the
    // forward ends at id 0, which is the one tested for halfWrite.
    bool firstOfInverse = st->inverse && st->uploadId + 1 == st->uploadCount;
    side.mirrored = split && group == kGroupRealInverseSplit && reading && firstOfInverse && !side.realMemory;
    side.halfWrite = split && group == kGroupRealForwardSplit && !reading && !st->inverse && st->uploadId == 0;
    return side;
}

// Must run before inoutID is computed from inoutID_x. For N = 8 elements 0 to 4 stay and 5, 6, 7
// become 3, 2, 1; for N = 7 elements 4, 5, 6 become 3, 2, 1. stageInvocationID has to stay
// untouched until emitMirrorRestore.
void emitMirrorPosition(KernelGenState* st) {
    if (st->status != 0) return;
    int64_t N = st->axisLength.intValue;
    emitAssign(st, &st->stageInvocationID, &st->inoutID_x);
    ifGreaterEqualImmediate(st, &st->inoutID_x, N / 2 + 1);
    CodeValue length = immediate(N);
    emitSub(st, &st->inoutID_x, &length, &st->inoutID_x);
    emitEnd(st);
}

void emitMirroredRead(KernelGenState* st, CodeValue* reg, bool direct) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    emitGlobalLoad(st, value, &st->inputs, &st->inoutID);
    // The test uses the saved position, because inoutID_x has already been folded to at most N / 2
    // and no longer tells which elements were mirrored.
    ifGreaterEqualImmediate(st, &st->stageInvocationID, st->axisLength.intValue / 2 + 1);
    emitConjugate(st, value, value);
    emitEnd(st);
    if (!direct) emitSharedStore(st, &st->sdataID, value);
}

// The strided walk steps inoutID_x from one element to the next, so without this the next step
// would start from the mirrored position.
void emitMirrorRestore(KernelGenState* st) { emitAssign(st, &st->inoutID_x, &st->stageInvocationID); }

int64_t realSideLength(const RealSide& side, int64_t length) {
    // Here length counts complex elements, so 8 of them give 16 reals, while a half spectrum of
    // length 8 gives 5 values.
    if (side.pairsAlong) return 2 * length;
    return side.halfSpectrum ? length / 2 + 1 : length;
}

void emitRealElementRead(KernelGenState* st, const RealSide& side, CodeValue* reg, bool direct) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    CodeValue zero = realImmediate(st, 0);
    // With an odd count the partner load is skipped for the last sequence, and y would keep a
    // stale value. A paired even count always overwrites y, so the clearing is left out.
    if (!side.paired || st->axisSizes[1].intValue % 2 != 0) emitAssign(st, &value->parts[1], &zero);
    emitGlobalLoad(st, &value->parts[0], &st->inputs, &st->inoutID);
    if (side.paired) {
        bool guarded = openPartnerExists(st);
        // This moves inoutID itself, so afterwards it points at the partner's element.
        emitAdd(st, &st->inoutID, &st->inoutID, partnerStride(st, kMemoryRead));
        emitGlobalLoad(st, &value->parts[1], &st->inputs, &st->inoutID);
        if (guarded) emitEnd(st);
    }
    if (!direct) emitSharedStore(st, &st->sdataID, value);
}

void emitRealElementWrite(KernelGenState* st, const RealSide& side, CodeValue* reg, bool direct) {
    if (st->status != 0) return;
    CodeValue* value = direct ? reg : &st->loc_0;
    if (!direct) emitSharedLoad(st, value, &st->sdataID);
    // The transform of an odd real extension is -i times the sine
    // transform: the x part's sequence comes out negated in y, the partner's
    // (i times -i) in x.
    CodeValue* first = &value->parts[side.sineOne ? 1 : 0];
    CodeValue* second = &value->parts[side.sineOne ? 0 : 1];
    if (side.sineOne) emitNegate(st, first, first);
    emitGlobalStore(st, &st->outputs, &st->inoutID, first);
    if (!side.paired) return;
    // The index step and the store both sit inside the guard, so a last sequence without a partner
    // writes nothing beyond its own element.
    bool guarded = openPartnerExists(st);
    emitAdd(st, &st->inoutID, &st->inoutID, partnerStride(st, kMemoryWrite));
    emitGlobalStore(st, &st->outputs, &st->inoutID, second);
    if (guarded) emitEnd(st);
}

}  // namespace spekt::internal
