// Radices 8, 16 and 32: log2(R) layers of radix-2 pairs in place, one table
// fetch per layer; the block twiddles of a layer are derived from it with
// +-i and host immediates. Outputs come out bit-reversed and are renamed.
#include "codegen/emitters.h"
#include "core/numeric_constants.h"
#include "kernels/radix_butterfly_ops.h"

namespace spekt::internal {


namespace {

// Odd multiples c of pi/8 (blocks 4..7) and pi/16 (blocks 8..15) that the
// even blocks of layers 3 and 4 rotate by, in block order.
constexpr int64_t kEighthTurns[2] = {1, 3};
constexpr int64_t kSixteenthTurns[4] = {1, 5, 3, 7};

// iw = +-i*iw, through loc_0.
void rotateInner(Butterfly& b) {
    timesSignedI(b, loc(b, 0), itw(b));
    emitAssign(b.st, itw(b), loc(b, 0));
}

// iw = w * exp(+-i*pi*c/d) with the host cosine and sine.
void turnFromLayer(Butterfly& b, int64_t c, int64_t d) {
    const CosSin t = cosSinPiRatio(c, d);
    mulImmediate(b, itw(b), tw(b), t.cos, b.inverse ? t.sin : negated(t.sin));
}

// The twiddle of block g of layer `layer`: w * exp(+-i*pi*bitrev(g)/2^layer).
const CodeValue* blockTwiddle(Butterfly& b, int64_t layer, int64_t g) {
    if (g == 0) return tw(b);
    if (g == 1) {
        timesSignedI(b, itw(b), tw(b));
        return itw(b);
    }
    if (g == 2) {
        mulImmediate(b, itw(b), tw(b), highLowFromDecimal(kSqrtHalf),
                     highLowFromDecimal(b.inverse ? kSqrtHalf : kSqrtHalfNegative));
        return itw(b);
    }
    if (g == 3) {
        // The last block of layer 2 may overwrite w; later layers still need it.
        if (layer == 2) {
            timesSignedI(b, tw(b), itw(b));
            return tw(b);
        }
        rotateInner(b);
        return itw(b);
    }
    if (g % 2 == 1) {
        rotateInner(b);
        return itw(b);
    }
    if (g < 8) turnFromLayer(b, kEighthTurns[(g - 4) / 2], 8);
    else turnFromLayer(b, kSixteenthTurns[(g - 8) / 2], 16);
    return itw(b);
}

int64_t bitReverse(int64_t value, int64_t bits) {
    int64_t reversed = 0;
    for (int64_t i = 0; i < bits; i++) reversed |= ((value >> i) & 1) << (bits - 1 - i);
    return reversed;
}

void layeredButterfly(Butterfly& b, int64_t layers) {
    for (int64_t layer = 0; layer < layers; layer++) {
        fetchTwiddle(b, highLowFromDecimal(kLayerFactorText[layer]).high, layer);
        const int64_t size = b.radix >> layer;
        const int64_t half = size / 2;
        for (int64_t g = 0; g < (int64_t{1} << layer); g++) {
            const CodeValue* t = blockTwiddle(b, layer, g);
            for (int64_t a = 0; a < half; a++) pair(b, g * size + a, g * size + a + half, t);
        }
    }
    int64_t order[kMaxButterflyRadix];
    for (int64_t k = 0; k < b.radix; k++) order[k] = bitReverse(k, layers);
    renameOutputs(b, order);
}

}  // namespace

void butterfly8(Butterfly& b) { layeredButterfly(b, 3); }
void butterfly16(Butterfly& b) { layeredButterfly(b, 4); }
void butterfly32(Butterfly& b) { layeredButterfly(b, 5); }

}  // namespace spekt::internal
