// Register layout conversion of kernels with several register groups: the
// read and write steps keep minRegisters registers per group at the stride
// of the group width, the first and last stages their own count at the
// stride transformLength / (K * u); one group at a time passes through sdata.
#include "kernels/memory_access.h"
#include "kernels/radix_stage.h"
#include "kernels/stage_layout.h"

namespace spekt::internal {


namespace {

struct Conversion {
    StageShape s;
    int64_t groupWidth;    // stride of the read and write layout
    int64_t stageStride;   // stride of the stage layout
    int64_t stageThreads;  // threads that hold stage registers
};

// Moves register group g between registers and sdata (store, else load) in
// the read and write layout: minRegisters registers at the group width.
void transferReadLayout(KernelGenState* st, const Conversion& c, int64_t g, bool store) {
    for (int64_t j = 0; j < st->minRegisters; j++) {
        sharedPosition(st, c.s.t, j * c.groupWidth, &st->combinedID);
        CodeValue* reg = &st->temp[j + g * st->registersPerThread];
        if (store) emitSharedStore(st, &st->sdataID, reg);
        else emitSharedLoad(st, reg, &st->sdataID);
    }
}

// The same in the stage layout: u registers at stageStride, for the threads
// below stageThreads.
void transferStageLayout(KernelGenState* st, const Conversion& c, int64_t g, bool store) {
    ifLessImmediate(st, c.s.t, c.stageThreads);
    BlockGuard holders(st);
    for (int64_t j = 0; j < c.s.u; j++) {
        sharedPosition(st, c.s.t, j * c.stageStride, &st->combinedID);
        CodeValue* reg = &st->temp[j + g * st->registersPerThread];
        if (store) emitSharedStore(st, &st->sdataID, reg);
        else emitSharedLoad(st, reg, &st->sdataID);
    }
}

void transferGroup(KernelGenState* st, const Conversion& c, int64_t g, bool store, bool readLayout) {
    BlockGuard enabled(st, openEnabledThreads(st));
    if (readLayout) transferReadLayout(st, c, g, store);
    else transferStageLayout(st, c, g, store);
}

}  // namespace

void emitRegisterLayoutConversion(KernelGenState* st, int entering) {
    if (st->status != 0) return;
    int64_t K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t N = lengthOf(st);
    if (N == 1 || K < 2 || st->stageCount == 0) return;
    int64_t R = entering ? st->stageRadix[0] : st->stageRadix[st->stageCount - 1];
    StageShape s = stageShape(st, R);
    if (K * s.u == K * st->minRegisters) return;
    // The stage layout indexes the register array as the stage will.
    if (!stageFitsRegisters(st, s)) return;
    Conversion c{s, s.strided ? groupY(st) : groupX(st), N / (K * s.u), (int64_t)ceilDiv(N, K * s.u)};
    // Entering, the registers leave in the read layout and return in the
    // stage layout; leaving, the other way round.
    for (int64_t g = 0; g < K; g++) {
        if (g > 0) emitBarrier(st);
        transferGroup(st, c, g, true, entering);
        emitBarrier(st);
        transferGroup(st, c, g, false, !entering);
    }
}

}  // namespace spekt::internal
