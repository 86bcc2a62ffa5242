// Small helpers shared by the body generators so that call sites read like
// the index arithmetic they generate.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/integer_math.h"
#include "core/kernel_gen_state.h"
#include "core/numeric_constants.h"

namespace spekt::internal {


// An integer constant (code 31) for an operand position.
inline CodeValue immediate(int64_t value) {
    CodeValue c{};
    setIntConstant(&c, value);
    return c;
}

// A real constant of the double code (22): the emitters print it with the
// suffix of the statement's result, so one constant serves every precision.
inline CodeValue realImmediate(KernelGenState* st, long double value) {
    CodeValue c{};
    setRealConstant(st, &c, 22, value);
    return c;
}

// pi at long-double precision: the state's value, or the shared decimal text
// for a state that was filled without it.
inline long double kernelPi(const KernelGenState* st) {
    return st->piValue != 0 ? st->piValue : std::strtold(kPiText, nullptr);
}

// Group sizes and lengths, read from the integer constants of the state.
inline int64_t groupX(const KernelGenState* st) { return st->groupSize[0].intValue; }
inline int64_t groupY(const KernelGenState* st) { return st->groupSize[1].intValue; }
inline int64_t lengthOf(const KernelGenState* st) { return st->transformLength.intValue; }

// r = a + b, r = a * b, r = a / b, r = a % b with an integer constant b.
inline void addImmediate(KernelGenState* st, CodeValue* r, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitAdd(st, r, a, &c);
}
inline void mulImmediate(KernelGenState* st, CodeValue* r, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitMul(st, r, a, &c, nullptr);
}
inline void divImmediate(KernelGenState* st, CodeValue* r, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitDiv(st, r, a, &c);
}
inline void modImmediate(KernelGenState* st, CodeValue* r, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitMod(st, r, a, &c);
}
inline void ifLessImmediate(KernelGenState* st, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitIfLess(st, a, &c);
}
inline void ifGreaterEqualImmediate(KernelGenState* st, const CodeValue* a, int64_t b) {
    CodeValue c = immediate(b);
    emitIfGreaterEqual(st, a, &c);
}
// Opens "if (a < b) {" when `when` holds; returns whether a block was opened.
inline bool openIfLess(KernelGenState* st, bool when, const CodeValue* a, int64_t b) {
    if (when) ifLessImmediate(st, a, b);
    return when;
}
// Opens "if (disableThreads > 0) {" when some dimension's zero region can
// switch threads off; returns whether a block was opened.
inline bool openEnabledThreads(KernelGenState* st) {
    if (!st->bufferBoundCheck) return false;
    CodeValue zero = immediate(0);
    emitIfGreater(st, &st->disableThreads, &zero);
    return true;
}

// The read and write keep E elements in each of K register groups; they must
// fit the kernel's register array (status 6 otherwise).
inline bool elementsFitRegisters(KernelGenState* st, int64_t groups, int64_t elements) {
    int64_t perGroup = st->registersPerThread;
    bool fits = st->temp != nullptr && (groups == 1 || elements <= perGroup) &&
                (groups - 1) * perGroup + elements <= st->tempCount;
    if (!fits) setStatus(st, kGenUnsupported);
    return fits;
}

}  // namespace spekt::internal
