#include <algorithm>

#include "planner/planner_math.h"
#include "planner/upload_decomposition.h"

namespace spekt::internal {


namespace planner {
namespace {

// Throughout, c[radix] counts the stages of a radix and r[radix] holds its
// register count; both are indexed by the radix.

// Powers of two: groups of `group` radix-2 factors become one stage of 2^group
// when the register count is a multiple of the radix.
void composePowerOfTwo(int64_t* c, int64_t* r, int64_t radix, int64_t group) {
    bool registersFit = r[radix] % radix == 0 && (r[radix] > 0 || r[2] % radix == 0);
    if (!registersFit || c[2] <= group - 1) return;
    c[radix] = c[2] / group;
    c[2] = c[2] % group;
    if (r[2] % radix == 0) r[radix] = r[2];
}

bool positiveMultiple(int64_t value, int64_t of) { return value > 0 && value % of == 0; }

// Pairs of primes a·b become stages of radix a·b, min(c[a], c[b]) of them.
void composePair(int64_t* c, const int64_t* r, int64_t a, int64_t b) {
    int64_t radix = a * b;
    if (!positiveMultiple(r[radix], radix)) return;
    int64_t n = std::min(c[a], c[b]);
    c[radix] += n;
    c[a] -= n;
    c[b] -= n;
}

// With a register multiplier the last stage is a stage of that radix; keep
// one by splitting a larger power-of-two stage.
void ensureRadixTwo(int64_t* c) {
    if (c[2] != 0) return;
    if (c[4] > 0) { c[4]--; c[2] = 2; }
    else if (c[8] > 0) { c[8]--; c[4]++; c[2] = 1; }
    else if (c[16] > 0) { c[16]--; c[8]++; c[2] = 1; }
    else if (c[32] > 0) { c[32]--; c[16]++; c[2] = 1; }
}

void ensureRadixFour(int64_t* c) {
    if (c[4] != 0) return;
    if (c[8] > 0) { c[8]--; c[4] = 1; c[2]++; }
    else if (c[16] > 0) {
        c[16]--;
        if (c[2] > 0) { c[2]--; c[8]++; c[4] = 1; }
        else c[4] = 2;
    } else if (c[32] > 0) {
        c[32]--;
        if (c[2] > 0) { c[2]--; c[16]++; c[4] = 1; }
        else { c[8]++; c[4] = 1; }
    }
}

// loc temporaries a radix needs: its largest odd prime factor.
int64_t locNeed(int64_t radix) {
    switch (radix) {
        case 6: case 9: case 12: return 3;
        case 10: case 15: return 5;
        case 14: return 7;
        default: return radix;
    }
}

}  // namespace

void composeRadices(int64_t* c, int64_t* r, int64_t ensure, int64_t* maxCompositeRadix,
                    int64_t* locCount) {
    composePowerOfTwo(c, r, 32, 5);
    composePowerOfTwo(c, r, 16, 4);
    if (positiveMultiple(r[15], 15) && c[3] > 0 && c[5] > 0) composePair(c, r, 3, 5);
    composePair(c, r, 2, 7);
    if (positiveMultiple(r[12], 12) && c[2] > 1 && c[3] > 0) {
        int64_t n = (2 * c[3] < c[2]) ? c[3] : c[2] / 2;
        c[12] += n;
        c[2] -= 2 * n;
        c[3] -= n;
    }
    composePair(c, r, 2, 5);
    if (positiveMultiple(r[9], 9) && c[3] > 1) {
        c[9] = c[3] / 2;
        c[3] = c[3] % 2;
    }
    composePowerOfTwo(c, r, 8, 3);
    composePair(c, r, 2, 3);
    composePowerOfTwo(c, r, 4, 2);
    if (ensure == 2) ensureRadixTwo(c);
    if (ensure == 4) ensureRadixFour(c);
    for (int64_t n = 2; n <= (int64_t)kLargestRadix; n++) {
        if (c[n] == 0 || isPowerOfTwo(n)) continue;
        *maxCompositeRadix = std::max(*maxCompositeRadix, n);
        *locCount = std::max(*locCount, locNeed(n));
    }
}

}  // namespace planner

}  // namespace spekt::internal
