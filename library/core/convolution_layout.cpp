/*
 * Numbers the stored kernels of a convolution; the count and the slot formula must be used with
 * the same features and symmetric values.
 */
#include "core/convolution_layout.h"

namespace spekt::internal {


uint64_t kernelSlotCount(uint64_t features, uint64_t components, bool symmetric) {
    if (features < 2) return components > 0 ? components : 1;
    return symmetric ? features * (features + 1) / 2 : features * features;
}

uint64_t kernelSlotOf(uint64_t output, uint64_t input, uint64_t features, bool symmetric) {
    if (!symmetric) return output * features + input;
    uint64_t a = output < input ? output : input;
    uint64_t b = output < input ? input : output;
    // With 3 features, the pair 1 and 2 gives 1 * 3 - 1 + 2 = 4, in either order.
    return a * features - a * (a + 1) / 2 + b;
}

uint64_t convolutionRegisterFactor(const TransformConfig& c) {
    uint64_t features = c.convolutionComponents > 1 ? c.convolutionComponents : 1;
    return c.kernelCount > 1 ? 2 * features : features;
}

}  // namespace spekt::internal
