// Register-direct decisions: whether the reading step fills the registers
// of the first stage directly (and the writing step empties those of the
// last stage directly) instead of passing through shared memory.
#include "kernels/register_direct.h"

#include <cstdint>

#include "core/kernel_type_codes.h"

namespace spekt::internal {


namespace {

int64_t transformLengthOf(const KernelGenState* st) { return st->transformLength.intValue; }

// The stage's registers cover n threads' share of the transform.
bool fits(const KernelGenState* st, int64_t radix, int64_t n) {
    if (radix <= 0 || radix > 32) return true;
    int64_t regs = st->registersPerRadix[radix];
    return transformLengthOf(st) >= (regs / radix) * radix * n;
}

int64_t firstRadix(const KernelGenState* st) { return st->stageCount > 0 ? st->stageRadix[0] : 0; }
int64_t lastRadix(const KernelGenState* st) { return st->stageCount > 0 ? st->stageRadix[st->stageCount - 1] : 0; }
bool firstIsRader(const KernelGenState* st) { return st->stageCount > 0 && st->stageRader[0] != 0; }
bool lastIsRader(const KernelGenState* st) { return st->stageCount > 0 && st->stageRader[st->stageCount - 1] != 0; }

int64_t groupX(const KernelGenState* st) { return st->groupSize[0].intValue; }
int64_t groupY(const KernelGenState* st) { return st->groupSize[1].intValue; }

// The strided positions take their registers along y.
bool stridedPosition(int type) {
    int v = typePosition(type);
    return v == kPositionOtherAxis || v == kPositionAxisZeroLater;
}

}  // namespace

int decideDirectInput(KernelGenState* st, int type) {
    int group = typeGroup(type);
    int64_t length = transformLengthOf(st);
    int64_t x = groupX(st), y = groupY(st);
    int direct;
    if (stridedPosition(type)) {
        direct = length < 2 ? 1 : (fits(st, firstRadix(st), y) && !firstIsRader(st));
    } else if (y > 1 || (st->r2cInKernel && st->inverse && st->uploadCount == 1 && st->multiKernelRealStyle == 0)) {
        direct = 0;
    } else {
        direct = length < 2 ? 1 : (fits(st, firstRadix(st), x) && !firstIsRader(st));
    }
    if (st->axisId == 0 && group == kGroupRealForward)
        direct = !(st->stridedAxis || y > 1 || length == 1 || !fits(st, firstRadix(st), x) || firstIsRader(st));
    if (st->axisId == 0 && group == kGroupRealInverse) direct = 0;
    if (st->uploadCount == 1) {
        if (group == kGroupCosineI || group == kGroupCosineIII || group == kGroupCosineIVOdd) direct = 0;
        if (group == kGroupCosineII) direct = 1;
        // Type IV of even length reads its reals in pairs into shared memory.
        if (group == kGroupCosineIVEven) direct = 0;
    }
    st->directInput = direct;
    return direct;
}

int decideDirectOutput(KernelGenState* st, int type) {
    int group = typeGroup(type);
    int64_t length = transformLengthOf(st);
    int64_t x = groupX(st), y = groupY(st);
    int direct;
    if (stridedPosition(type)) direct = length < 2 ? 1 : (fits(st, lastRadix(st), y) && !lastIsRader(st));
    else if (y > 1) direct = 0;
    else direct = length < 2 ? 1 : (fits(st, lastRadix(st), x) && !lastIsRader(st));
    if (st->axisId == 0 && group == kGroupRealForward) direct = 0;
    if (st->axisId == 0 && group == kGroupRealInverse)
        direct = !(st->stridedAxis || y > 1 || length == 1) && fits(st, lastRadix(st), x) && !lastIsRader(st);
    if (st->uploadCount == 1 && (group == kGroupCosineI || group == kGroupCosineII || group == kGroupCosineIII ||
                                 group == kGroupCosineIVEven || group == kGroupCosineIVOdd))
        direct = 0;
    st->directOutput = direct;
    return direct;
}

}  // namespace spekt::internal
