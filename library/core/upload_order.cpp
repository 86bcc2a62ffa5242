/*
 * Settles the direction once as a flag, from which the first, last and position queries derive one
 * consistent sequence.
 */
#include "core/upload_order.h"

namespace spekt::internal {


UploadOrder uploadOrderOf(int inverse, bool reorderActive, bool bluestein, uint64_t uploadCount) {
    UploadOrder order{uploadCount, false};
    order.ascending = inverse != 0 && uploadCount > 1 && !reorderActive && !bluestein;
    return order;
}

bool runsFirst(const UploadOrder& order, uint64_t upload) {
    return order.ascending ? upload == 0 : upload + 1 == order.count;
}

bool runsLast(const UploadOrder& order, uint64_t upload) {
    return order.ascending ? upload + 1 == order.count : upload == 0;
}

// With count 3, position 0 gives upload 2 descending and upload 0 ascending. Position must be
// below count, or the subtraction wraps.
uint64_t uploadAtPosition(const UploadOrder& order, uint64_t position) {
    return order.ascending ? position : order.count - 1 - position;
}

}  // namespace spekt::internal
