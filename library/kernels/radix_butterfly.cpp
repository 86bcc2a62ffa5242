/*
 * Finds the writer for a radix in a fixed table and runs it on a fresh Butterfly that carries the
 * kernel state, the register array, the stage length and the direction. isDirectRadix searches the
 * same table, so its answer matches what emitRadixButterfly accepts. Nothing is written when the
 * state already holds an error, and a radix without an entry sets kGenUnsupported.
 */
#include "kernels/radix_butterfly.h"

#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"
#include "kernels/radix_butterfly_ops.h"

namespace spekt::internal {


namespace {

struct RadixWriter {
    int64_t radix;
    void (*write)(Butterfly&);
};

constexpr RadixWriter kWriters[] = {
    {2, butterfly2},   {3, butterfly3},   {4, butterfly4},   {5, butterfly5},
    {6, butterfly6},   {7, butterfly7},   {8, butterfly8},   {9, butterfly9},
    {10, butterfly10}, {11, butterfly11}, {12, butterfly12}, {13, butterfly13},
    {14, butterfly14}, {15, butterfly15}, {16, butterfly16}, {32, butterfly32},
};

const RadixWriter* writerOf(int64_t radix) {
    for (const RadixWriter& w : kWriters)
        if (w.radix == radix) return &w;
    return nullptr;
}

}  // namespace

void emitRadixButterfly(KernelGenState* st, int64_t radix, int64_t subLength, int64_t lutOffset,
                        double baseAngle, CodeValue* registers) {
    (void)lutOffset;  // the stage folded it into LUTId already
    if (st->status != 0) return;
    const RadixWriter* writer = writerOf(radix);
    if (writer == nullptr) {
        // A stage without its butterfly would leave its data untransformed.
        setStatus(st, kGenUnsupported);
        return;
    }
    Butterfly b{};
    b.st = st;
    b.registers = registers;
    b.radix = radix;
    b.subLength = subLength;
    b.inverse = !(baseAngle < 0);
    // The view starts as the identity, so position k names the caller's register k until a writer
    // reorders it.
    for (int64_t k = 0; k < radix; k++) b.view[k] = k;
    writer->write(b);
}

int isDirectRadix(int64_t radix) { return writerOf(radix) != nullptr; }

}  // namespace spekt::internal
