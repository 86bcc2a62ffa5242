#include "tables/twiddle_table.h"

ResultCode buildTwiddleTable(TransformApp*, DirectionPlan*, uint64_t, uint64_t, int, int) {
    return 0;
}

ResultCode buildRealTwiddleTable(TransformApp*, DirectionPlan*, int) { return 0; }
