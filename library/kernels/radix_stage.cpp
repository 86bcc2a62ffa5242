// One radix stage: the butterflies of each thread with their twiddle index
// or angle, the loads from shared memory where the data are not in
// registers, and the staging of a short stage's twiddle block in sdata.
#include "kernels/radix_stage.h"

#include "kernels/memory_access.h"
#include "kernels/radix_butterfly.h"
#include "kernels/stage_layout.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

struct StageCall {
    int64_t subLength;
    int64_t lutOffset;
    double baseAngle;
};

// The stage starts with a barrier (and loads from sdata) unless it is the
// first stage of a kernel whose read already filled the registers.
bool stageNeedsSharedData(const KernelGenState* st, const StageShape& s, const StageCall& c) {
    bool forward = c.baseAngle > 0;  // second pass of a convolution
    bool repeat = convolvesRepeatedly(st) && forward;
    bool notInRegisters = !(st->directInput && c.subLength == 1) || repeat;
    bool r2cLayout = st->r2cInKernel == 0 || st->inverse == 0 || st->multiKernelRealStyle != 0;
    bool spread;
    if (!s.strided)
        spread = s.u * s.K * groupX(st) > s.N || c.subLength > 1 || (groupY(st) > 1 && r2cLayout);
    else
        spread = (st->axisId == 0 && st->uploadId == 0 && r2cLayout) || s.u * s.K * groupY(st) > s.N ||
                 c.subLength > 1;
    spread = spread || (st->convolutionHere && convolvesRepeatedly(st) && forward) || realToRealKernel(st);
    return notInRegisters && spread;
}

// The stage's twiddle block is copied to sdata when many butterflies of a
// short sub-transform read it.
bool stageSharesTable(const KernelGenState* st, const StageShape& s, const StageCall& c) {
    int64_t blocks = twiddleStageBlocks(s.R, 0);
    bool dense = blocks > 3 || (blocks > 2 && s.N < 1024) || s.u / s.R > 1;
    // Items in rows read the table straight from memory, which a CPU caches.
    if (st->affineRowWidth > 0 || st->affineStrided > 0) return false;
    return st->useTwiddleLUT && c.subLength > 1 && dense && s.K == 1 && c.subLength < st->waveSize;
}

void butterfly(KernelGenState* st, const StageShape& s, const StageCall& c, int64_t k, int64_t i) {
    CodeValue regs[32];
    for (int64_t j = 0; j < s.R; j++) regs[j] = *virtualRegister(st, s, butterflyElement(s, k, i, j));
    emitRadixButterfly(st, s.R, c.subLength, c.lutOffset, c.baseAngle, regs);
    for (int64_t j = 0; j < s.R; j++) *virtualRegister(st, s, butterflyElement(s, k, i, j)) = regs[j];
}

// One sweep over the thread's butterflies. The full sweep prepares indices,
// loads and (unless the table is staged) computes; the staged sweep only
// computes, reading twiddles from sdata.
void sweep(KernelGenState* st, const StageShape& s, const StageCall& c, bool full, bool loads,
           bool compute) {
    CodeValue subLength = immediate(c.subLength);
    for (int64_t k = 0; k < s.K; k++) {
        forEachGroupButterfly(st, s, k, [&](int64_t i, int64_t n) {
            if (!rowButterflyPosition(st, s, c.subLength, n, false)) {
                addImmediate(st, &st->stageInvocationID, s.t, n * s.T);
                emitMod(st, &st->stageInvocationID, &st->stageInvocationID, &subLength);
            }
            if (full) {
                if (st->useTwiddleLUT) {
                    addImmediate(st, &st->LUTId, &st->stageInvocationID, c.lutOffset);
                } else {
                    CodeValue angleStep = realImmediate(st, c.baseAngle);
                    emitMul(st, &st->angle, &st->stageInvocationID, &angleStep, nullptr);
                }
            }
            if (full && loads) {
                for (int64_t j = 0; j < s.R; j++) {
                    sharedPosition(st, s.t, (j * s.N) / s.R + i * s.T, &st->tempInt);
                    emitSharedLoad(st, virtualRegister(st, s, i + (j * s.u) / s.R), &st->sdataID);
                }
            }
            if (compute) butterfly(st, s, c, k, i);
        });
    }
}

// sdata[0 .. blocks*subLength) = the stage's twiddle blocks.
void copyTableToShared(KernelGenState* st, const StageShape& s, const StageCall& c) {
    int64_t threads = groupX(st) * groupY(st);
    int64_t entries = twiddleStageBlocks(s.R, 0) * c.subLength;
    emitAssign(st, &st->sdataID, &st->localId[0]);
    if (groupY(st) > 1 || s.strided) {
        mulImmediate(st, &st->tempInt, &st->localId[1], groupX(st));
        emitAdd(st, &st->sdataID, &st->sdataID, &st->tempInt);
    }
    int64_t passes = ceilDiv(entries, threads);
    for (int64_t r = 0; r < passes; r++) {
        if (r > 0) addImmediate(st, &st->sdataID, &st->sdataID, threads);
        BlockGuard lastPass(st, openIfLess(st, r + 1 == passes, &st->sdataID, entries));
        addImmediate(st, &st->inoutID, &st->sdataID, c.lutOffset);
        emitGlobalToShared(st, &st->sdataID, &st->twiddleLUT, &st->inoutID);
    }
}

}  // namespace

void emitRadixStage(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                    int64_t radix) {
    if (st->status != 0) return;
    if (radix < 2 || radix > 32) {
        setStatus(st, kGenUnsupported);
        return;
    }
    StageShape s = stageShape(st, radix);
    if (!stageFitsRegisters(st, s)) return;
    StageCall c{subLength, lutOffset, baseAngle};
    bool shared = stageNeedsSharedData(st, s, c);
    if (shared) emitBarrier(st);
    bool loads = shared && s.K == 1;
    st->sharedLUT = stageSharesTable(st, s, c) ? 1 : 0;

    {
        BlockGuard enabled(st, openEnabledThreads(st));
        sweep(st, s, c, true, loads, !st->sharedLUT);
    }
    if (st->sharedLUT) {
        emitBarrier(st);
        copyTableToShared(st, s, c);
        emitBarrier(st);
        BlockGuard enabled(st, openEnabledThreads(st));
        sweep(st, s, c, false, false, true);
    }
    if (s.strided && subLength == 1) setIntConstant(&st->sharedStride, groupX(st));
}

}  // namespace spekt::internal
