/*
 * Returns 0 for any arguments and reads or changes neither.
 */
#include "codegen/kernel_assembly.h"

ResultCode assembleKernel(KernelGenState* st, int type) {
    (void)st;
    (void)type;
    return 0;
}
