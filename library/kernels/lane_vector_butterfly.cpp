// The power-of-two DFT of the lane form: radix-2 layers on lane registers,
// decimation in time from bit-reversed inputs, so the outputs come out in
// natural order. Every constant factor is known when the text is written;
// the trivial ones (1, -i) cost no multiplication.
#include <cmath>

#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_stages.h"

namespace spekt::internal {


namespace {

int64_t bitReverse(int64_t v, int64_t bits) {
    int64_t r = 0;
    for (int64_t b = 0; b < bits; b++) r |= ((v >> b) & 1) << (bits - 1 - b);
    return r;
}

}  // namespace

void emitLaneDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
                 const std::string& tw) {
    int64_t bits = 0;
    while ((int64_t(1) << bits) < radix) bits++;
    std::string order[16];
    for (int64_t r = 0; r < radix; r++) order[r] = x[bitReverse(r, bits)];
    long double pi = kernelPi(st);
    for (int64_t m = 2; m <= radix; m *= 2) {
        for (int64_t g = 0; g < radix; g += m) {
            for (int64_t q = 0; q < m / 2; q++) {
                std::string& a = order[g + q];
                std::string& b = order[g + q + m / 2];
                bool rotate = m >= 4 && q == m / 4;
                if (q != 0 && !rotate) {
                    long double angle = 2 * pi * (long double)q / (long double)m;
                    multiplyLanesScalar(st, t, b, cosl(angle), inverse ? sinl(angle) : -sinl(angle), tw);
                }
                butterflyLanes(st, a, b, rotate, inverse, tw);
            }
        }
    }
    for (int64_t r = 0; r < radix; r++) x[r] = order[r];
}

}  // namespace spekt::internal
