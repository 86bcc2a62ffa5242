#include "tables/twiddle_layout.h"

int64_t twiddleStageBlocks(int64_t radix, int raderStage) {
    if (radix < 2) return 0;
    if (raderStage) return radix;
    if ((radix & (radix - 1)) == 0) {
        int64_t layers = 0;
        for (int64_t r = radix; r > 1; r >>= 1) layers++;
        return layers;
    }
    return radix - 1;
}
