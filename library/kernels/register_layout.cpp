// Register layout conversion of kernels with several register groups: the
// read and write steps keep minRegisters registers per group at the stride
// of the group width, the first and last stages their own count at the
// stride transformLength / (K * u); one group at a time passes through sdata.
#include "kernels/memory_access.h"
#include "kernels/radix_stage.h"
#include "kernels/stage_layout.h"

namespace spekt::internal {


void emitRegisterLayoutConversion(KernelGenState* st, int entering) {
    if (st->status != 0) return;
    int64_t K = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t N = lengthOf(st);
    if (N == 1 || K < 2 || st->stageCount == 0) return;
    int64_t R = entering ? st->stageRadix[0] : st->stageRadix[st->stageCount - 1];
    StageShape s = stageShape(st, R);
    if (K * s.u == K * st->minRegisters) return;
    int64_t W = s.strided ? groupY(st) : groupX(st);
    int64_t stageStride = N / (K * s.u);
    int64_t stageThreads = ceilDiv(N, K * s.u);
    int64_t rpt = st->registersPerThread;
    auto at = [&](int64_t plus) { sharedPosition(st, s.t, plus, &st->combinedID); };
    for (int64_t g = 0; g < K; g++) {
        if (g > 0) emitBarrier(st);
        bool enabled = openEnabledThreads(st);
        if (entering) {
            for (int64_t j = 0; j < st->minRegisters; j++) {
                at(j * W);
                emitSharedStore(st, &st->sdataID, &st->temp[j + g * rpt]);
            }
        } else {
            ifLessImmediate(st, s.t, stageThreads);
            for (int64_t j = 0; j < s.u; j++) {
                at(j * stageStride);
                emitSharedStore(st, &st->sdataID, &st->temp[j + g * rpt]);
            }
            emitEnd(st);
        }
        if (enabled) emitEnd(st);
        emitBarrier(st);
        enabled = openEnabledThreads(st);
        if (entering) {
            ifLessImmediate(st, s.t, stageThreads);
            for (int64_t j = 0; j < s.u; j++) {
                at(j * stageStride);
                emitSharedLoad(st, &st->temp[j + g * rpt], &st->sdataID);
            }
            emitEnd(st);
        } else {
            for (int64_t j = 0; j < st->minRegisters; j++) {
                at(j * W);
                emitSharedLoad(st, &st->temp[j + g * rpt], &st->sdataID);
            }
        }
        if (enabled) emitEnd(st);
    }
}

}  // namespace spekt::internal
