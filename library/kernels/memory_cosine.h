// Real-valued memory of the cosine and sine kernels of types I to III: how
// many reals of a sequence one side touches, and where they sit in sdata.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// Reals of a sequence that side `direction` reads or writes. A type I
// kernel transforms the 2N - 2 (cosine) or 2N + 2 (sine) elements of the
// extended sequence from N reals; `length` is the side's length as the
// complex kernels see it.
int64_t cosineSideLength(const KernelGenState* st, int direction, int type, int64_t length);

// A one-kernel sine type I keeps real j of a sequence at position j + 1,
// after the zero that opens the odd extension.
bool sineOneShifted(const KernelGenState* st, int type);
// sdataID moves one position along the sequence.
void emitSineOneShift(KernelGenState* st);

// A multi-kernel sine type I read leaves the odd extension's zeros unread:
// shared memory is cleared first.
bool readSkipsSineZeros(const KernelGenState* st, int type);

}  // namespace spekt::internal
