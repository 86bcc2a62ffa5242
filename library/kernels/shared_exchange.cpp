// What follows a radix stage: the inverse normalisation and the exchange of
// the butterfly outputs through shared memory into their self-sorted
// positions (or by renaming registers where that suffices).
#include <vector>

#include "kernels/memory_access.h"
#include "kernels/radix_stage.h"
#include "kernels/stage_layout.h"
#include "kernels/stage_normalisation.h"

namespace spekt::internal {


namespace {

struct ExchangeCall {
    int64_t subLength;
    double baseAngle;
    int64_t nextRadix;
};

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

bool lastStage(const StageShape& s, const ExchangeCall& c) { return c.subLength * s.R == s.N; }

// A real-to-complex forward axis 0 packs its sequences in shared memory.
bool packsRealForward(const KernelGenState* st) {
    return st->r2cInKernel && !st->inverse && st->axisId == 0 && st->multiKernelRealStyle == 0;
}

// The convolution exception: a convolution kernel that repeats its stages
// exchanges after its forward pass even where registers could stay.
bool convolutionException(const KernelGenState* st, const ExchangeCall& c) {
    return convolvesRepeatedly(st) && c.baseAngle < 0;
}

void scaleRegister(KernelGenState* st, CodeValue* reg, long double n) {
    CodeValue scale{};
    setRealConstantPair(st, &scale, immediateRealType(st), highLowReciprocal(n));
    emitMul(st, reg, reg, &scale, nullptr);
    releaseValue(&scale);
}

bool exchangeBarrier(const KernelGenState* st, const StageShape& s, const ExchangeCall& c) {
    bool exception = convolutionException(st, c);
    bool writesShared = !(st->directOutput && lastStage(s, c)) || exception;
    bool layout;
    if (!s.strided)
        layout = s.N < s.u * s.K * groupX(st) || c.subLength < s.N / s.R ||
                 (st->reorderActive && s.N < st->axisLength.intValue && groupY(st) > 1) || groupY(st) > 1 ||
                 packsRealForward(st) || exception;
    else
        layout = (st->axisId == 0 && st->uploadId == 0) || s.u * s.K * groupY(st) > s.N ||
                 c.subLength < s.N / s.R || exception;
    return writesShared && ((s.K == 1 && layout) || realToRealKernel(st));
}

// The registers already hold what comes next: after the last stage of a
// kernel that writes from registers, or where one thread's butterflies cover
// the whole sequence. Only taken when the write reads registers, so nothing
// is ever left behind in registers that the write expects in sdata.
bool registersStay(const KernelGenState* st, const StageShape& s, const ExchangeCall& c) {
    if (!st->directOutput) return false;
    bool exception = convolutionException(st, c);
    if (lastStage(s, c) && !exception) return true;
    if (s.strided) return false;
    return s.u * s.K * groupX(st) <= s.N && c.subLength >= s.N / s.R && groupY(st) < 2 &&
           !packsRealForward(st) && !exception && s.K < 2 && !realToRealKernel(st);
}

// Bank padding helps the early stages of power-of-two lengths; dropped once
// sub-transforms outgrow a bank row and at the last stage.
void choosePadding(KernelGenState* st, const StageShape& s, const ExchangeCall& c) {
    int64_t B = st->sharedBanks / 2;
    bool unused = B < c.subLength || B >= s.N || s.N / s.K == st->paddedStride.intValue ||
                  !isPowerOfTwo(s.N) || s.N == c.subLength * s.R;
    if (unused) {
        if (st->bankPadding) {
            st->bankPadding = 0;
            st->sharedStride = st->plainStride;
        }
        return;
    }
    if (!st->bankPadding) {
        st->bankPadding = 1;
        st->sharedStride = st->paddedStride;
    }
}

// Renames the registers without writing text: for every group k, butterfly
// i and element j, slot k * registersPerThread + place(i, j) takes the name
// of that element's virtual register. Returns false (and leaves the names)
// when the mapping is not a permutation of the slots.
template <class Place>
bool renameRegisters(KernelGenState* st, const StageShape& s, Place place) {
    int64_t rpt = st->registersPerThread;
    int64_t slots = s.K * rpt;
    if (st->temp == nullptr || slots > st->tempCount) return false;
    std::vector<CodeValue> before(st->temp, st->temp + slots);
    std::vector<int64_t> source(slots, -1);
    for (int64_t k = 0; k < s.K; k++)
        for (int64_t i = 0; i < s.u / s.R; i++)
            for (int64_t j = 0; j < s.R; j++) {
                int64_t v = butterflyElement(s, k, i, j);
                source[k * rpt + place(i, j)] = rpt * (v / s.u) + v % s.u;
            }
    std::vector<int> used(slots, 0);
    for (int64_t d = 0; d < slots; d++) {
        if (source[d] < 0) source[d] = d;
        if (used[source[d]]++) return false;
    }
    for (int64_t d = 0; d < slots; d++) st->temp[d] = before[source[d]];
    return true;
}

// With K groups and a last stage of radix K that combines them: rename the
// registers so that each group holds the elements the last stage combines.
bool transposeRegisters(KernelGenState* st, const StageShape& s, const ExchangeCall& c) {
    if (s.K < 2 || st->stageRadix[st->stageCount - 1] != s.K || c.subLength * s.R != s.N / s.K) return false;
    if (!renameRegisters(st, s, [&s](int64_t i, int64_t j) { return i + (j * s.u) / s.R; }))
        setStatus(st, kGenUnsupported);
    return true;
}

// Before the groups pass through sdata one after another, each group's
// butterfly outputs move (by name) into that group's own slots, element j of
// butterfly i at i * R + j: loading a group of the next stage then
// overwrites only registers already stored.
void gatherGroupOutputs(KernelGenState* st, const StageShape& s) {
    bool renamed = renameRegisters(st, s, [&s](int64_t i, int64_t j) { return i * s.R + j; });
    if (!renamed && s.K > 1) setStatus(st, kGenUnsupported);
}

void storeGroup(KernelGenState* st, const StageShape& s, const ExchangeCall& c, int64_t k, long double n,
                bool scale) {
    CodeValue subLength = immediate(c.subLength);
    forEachGroupButterfly(st, s, k, [&](int64_t i, int64_t) {
        if (!rowButterflyPosition(st, s, c.subLength, i, true)) {
            addImmediate(st, &st->stageInvocationID, s.t, i * s.T);
            emitAssign(st, &st->blockInvocationID, &st->stageInvocationID);
            emitMod(st, &st->stageInvocationID, &st->stageInvocationID, &subLength);
            emitSub(st, &st->blockInvocationID, &st->blockInvocationID, &st->stageInvocationID);
        }
        mulImmediate(st, &st->inoutID, &st->blockInvocationID, s.R);
        emitAdd(st, &st->inoutID, &st->inoutID, &st->stageInvocationID);
        for (int64_t j = 0; j < s.R; j++) {
            if (!s.strided) choosePadding(st, s, c);
            sharedPosition(st, &st->inoutID, j * c.subLength, &st->combinedID);
            CodeValue* reg = &st->temp[k * st->registersPerThread + i * s.R + j];
            if (scale) scaleRegister(st, reg, n);
            emitSharedStore(st, &st->sdataID, reg);
        }
    });
}

// Group k of the next stage's registers, from its chunk of sdata.
void loadNextGroup(KernelGenState* st, const StageShape& s, const ExchangeCall& c, int64_t k) {
    int64_t uNext = st->registersPerRadix[c.nextRadix];
    if (uNext < 1) uNext = c.nextRadix;
    if (uNext > st->registersPerThread) {
        setStatus(st, kGenUnsupported);
        return;
    }
    int64_t T2 = ceilDiv(s.N, uNext * s.K);
    // Threads beyond T2 would read past the group's chunk.
    BlockGuard chunk(st, openIfLess(st, T2 != s.width, s.t, T2));
    BlockGuard enabled(st, openEnabledThreads(st));
    for (int64_t l = 0; l < uNext; l++) {
        sharedPosition(st, s.t, l * T2, &st->combinedID);
        emitSharedLoad(st, &st->temp[k * st->registersPerThread + l], &st->sdataID);
    }
}

}  // namespace

void emitStageExchange(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                       int64_t radix, int64_t nextRadix) {
    (void)lutOffset;
    if (st->status != 0) return;
    StageShape s = stageShape(st, radix);
    if (!stageFitsRegisters(st, s)) return;
    ExchangeCall c{subLength, baseAngle, nextRadix};
    long double n = stageScaleLength(st, c.subLength, c.baseAngle);
    bool scale = n != 1;
    if (s.strided && lastStage(s, c)) st->sharedStride = st->plainStride;
    bool stay = registersStay(st, s, c);
    // Two shared copies: the stores go to the copy the stage did not read.
    bool otherCopy = st->sharedCopyOffset > 0 && s.K == 1 && !stay;
    // No barrier is needed after a last stage that staged its twiddles in
    // sdata: each thread stores exactly the positions whose entries it read;
    // nor before stores into the other copy.
    if (exchangeBarrier(st, s, c) && !otherCopy) emitBarrier(st);
    if (otherCopy) st->sharedCopy = st->sharedCopy > 0 ? 0 : st->sharedCopyOffset;

    if (stay) {
        if (!scale) return;
        BlockGuard threads(st, openIfLess(st, s.strided && s.u * s.K * groupY(st) > s.N, s.t, s.T));
        BlockGuard enabled(st, openEnabledThreads(st));
        for (int64_t v = 0; v < s.u * s.K; v++) scaleRegister(st, virtualRegister(st, s, v), n);
        return;
    }
    if (!scale && transposeRegisters(st, s, c)) return;
    gatherGroupOutputs(st, s);

    for (int64_t k = 0; k < s.K; k++) {
        bool groups = s.K > 1;
        if (groups) emitBarrier(st);
        {
            BlockGuard chunk(st, openIfLess(st, groups && s.T * s.u * s.K > s.N, s.t, s.T));
            BlockGuard enabled(st, openEnabledThreads(st));
            storeGroup(st, s, c, k, n, scale);
        }
        if (groups) {
            emitBarrier(st);
            loadNextGroup(st, s, c, k);
        }
    }
}

}  // namespace spekt::internal
