#include "kernels/radix_butterfly.h"

void emitRadixButterfly(KernelGenState*, int64_t, int64_t, int64_t, double, CodeValue*) {}

int isDirectRadix(int64_t radix) {
    return (radix >= 2 && radix <= 16) || radix == 32;
}
