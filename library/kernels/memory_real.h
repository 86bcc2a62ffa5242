// Real-valued memory of the in-kernel real-to-complex kernels (types 500
// and 600): how one side of the read or write sees its sequences, and the
// element accesses that move reals between memory and the x (and, when two
// sequences share one complex sequence, y) parts of a complex value.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

struct RealSide {
    bool realMemory;    // the buffer of this side holds reals
    bool halfSpectrum;  // this side holds the M/2 + 1 values of a real sequence's spectrum
    bool paired;        // two real sequences share one complex sequence (r2cPackingHere)
    // Split axes (types 700 and 800): the first kernel of the inverse reads the
    // full sequence from the stored half spectrum, element i >= N/2 + 1 as the
    // conjugate of element N - i; the last kernel of the forward writes only
    // the half spectrum.
    bool mirrored;
    bool halfWrite;
    // A sine type I write: the sequence's result is the negated y part (the
    // partner's the x part).
    bool sineOne;
    // Even-length type-IV kernels keep reals 2m and 2m + 1 of a sequence in
    // the x and y parts of element m: the side walks twice the elements.
    bool pairsAlong;
    // A type-IV axis computed as a plain complex transform (one or several
    // kernels): the memory access forms and takes apart the complex values.
    bool typeFourAccess;
};

RealSide realSideOf(const KernelGenState* st, int direction, int type);

// Elements along the axis of the side: M/2 + 1 for a half spectrum.
int64_t realSideLength(const RealSide& side, int64_t length);
// Per tile row: a paired half spectrum keeps both sequences' values in one row.
inline int64_t rowFactor(const RealSide& side) { return side.halfSpectrum && side.paired ? 2 : 1; }
// Sequences one complex sequence carries on the real side.
inline int64_t realPairFactor(const RealSide& side) { return side.realMemory && side.paired ? 2 : 1; }

// Reads the real element at inoutID (and with `paired` the partner sequence's
// element one dimension-1 stride further, into y; the partner exists only
// below the last sequence when the sequence count is odd) into `reg`
// (directly) or through loc_0 into sdata[sdataID]. The y part is zero
// without a partner.
void emitRealElementRead(KernelGenState* st, const RealSide& side, CodeValue* reg, bool direct);
// Mirrored side: stageInvocationID keeps the element asked for (inoutID_x),
// and inoutID_x becomes the element stored.
void emitMirrorPosition(KernelGenState* st);
// Mirrored side: reads inputs[inoutID] into `reg` (directly) or through loc_0
// into sdata[sdataID], conjugated when the element was mirrored.
void emitMirroredRead(KernelGenState* st, CodeValue* reg, bool direct);
// Gives inoutID_x back the element asked for.
void emitMirrorRestore(KernelGenState* st);
// pairsAlong: the real at inoutID goes to (comes from) the x part of
// sdata[sdataID] when `position` (the real's index along the sequence) is
// even, the y part when it is odd.
void emitRealPairRead(KernelGenState* st, const CodeValue* position);
void emitRealPairWrite(KernelGenState* st, const CodeValue* position);
// Writes the x part of `reg` (directly) or of sdata[sdataID] to the real
// element at inoutID, and with `paired` the y part to the partner sequence.
void emitRealElementWrite(KernelGenState* st, const RealSide& side, CodeValue* reg, bool direct);

}  // namespace spekt::internal
