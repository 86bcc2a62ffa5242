// Twiddles of the even-length type-IV steps, from the kernel's table regions
// or computed in the kernel.
#include "kernels/cosine_four_twiddles.h"

#include "kernels/generator_helpers.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// mult.x <-> mult.y, through w.x.
void swapTwiddleParts(KernelGenState* st) {
    emitAssign(st, &st->w.parts[0], &st->mult.parts[1]);
    emitAssign(st, &st->mult.parts[1], &st->mult.parts[0]);
    emitAssign(st, &st->mult.parts[0], &st->w.parts[0]);
}

}  // namespace

// mult = e^{i pi k / N} for element k < L. The table holds a = pi i / N for
// i <= L/2 + 1; beyond L/2, e^{i pi k/N} = i conj(e^{i pi (L-k)/N}).
void emitCosineFourPreTwiddle(KernelGenState* st, int64_t L, const CodeValue* k) {
    if (!st->useTwiddleLUT) {
        CodeValue step = realImmediate(st, kernelPi(st) / (2 * L));
        emitMul(st, &st->angle, k, &step, nullptr);
        emitSinCos(st, &st->mult, &st->angle);
        return;
    }
    CodeValue half = immediate(L / 2);
    emitAssign(st, &st->tempInt, k);
    emitIfGreater(st, k, &half);
    CodeValue length = immediate(L);
    emitSub(st, &st->tempInt, &length, k);
    emitEnd(st);
    addImmediate(st, &st->tempInt, &st->tempInt, st->cosineLutOffset);
    emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
    emitIfGreater(st, k, &half);
    swapTwiddleParts(st);
    emitEnd(st);
}

// mult = e^{i pi (4k+1) / (4N)} for element k < L. The table holds
// e^{-i pi (2i+1) / (4N)} for i < L: conjugated at i = 2k, and for 2k >= L
// at i = 2k - L times e^{i pi / 4}.
void emitCosineFourPostTwiddle(KernelGenState* st, int64_t L, const CodeValue* k) {
    if (!st->useTwiddleLUT) {
        mulImmediate(st, &st->tempInt, k, 4);
        emitIncrement(st, &st->tempInt);
        CodeValue step = realImmediate(st, kernelPi(st) / (8 * L));
        emitMul(st, &st->angle, &st->tempInt, &step, nullptr);
        emitSinCos(st, &st->mult, &st->angle);
        return;
    }
    mulImmediate(st, &st->tempInt, k, 2);
    CodeValue length = immediate(L);
    emitIfGreaterEqual(st, &st->tempInt, &length);
    emitSub(st, &st->tempInt, &st->tempInt, &length);
    emitEnd(st);
    addImmediate(st, &st->tempInt, &st->tempInt, st->cosineLutOffset2);
    emitGlobalLoad(st, &st->mult, &st->twiddleLUT, &st->tempInt);
    emitConjugate(st, &st->mult, &st->mult);
    CodeValue second = immediate((L + 1) / 2);
    emitIfGreaterEqual(st, k, &second);
    long double h = std::strtold(kSqrtHalf, nullptr);
    CodeValue eighth{};
    setComplexConstant(st, &eighth, st->complexType, h, h);
    emitMul(st, &st->mult, &st->mult, &eighth, &st->w);
    emitEnd(st);
}

}  // namespace spekt::internal
