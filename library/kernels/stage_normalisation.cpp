#include "kernels/stage_normalisation.h"

#include "core/kernel_gen_state.h"

namespace spekt::internal {


namespace {

bool realToReal(const KernelGenState* st) { return st->dctType || st->dstType; }

// The configured length, or for an inverse real-to-real kernel the length of
// the complex transform its definition amounts to.
long double configuredLength(const KernelGenState* st) {
    long double n = (long double)st->axisLengthConfig;
    if (st->inverse && realToReal(st)) {
        n = st->dstType == 1 ? 2 * n + 2 : 2 * n;
        if (st->dctType == 1) n -= 2;
    }
    return n;
}

}  // namespace

long double stageScaleLength(const KernelGenState* st, int64_t subLength, double baseAngle) {
    if (subLength != 1 || st->uploadId != 0) return 1;
    bool inversePass = baseAngle > 0;
    // A convolution's inverse pass is its last axis's inverse kernel, and
    // scales like the other axes' inverse kernels.
    bool scales = (st->inverse || (st->convolutionHere && inversePass)) && st->normalizeHere;
    long double n = 1;
    // The forward pass of a Bluestein kernel is a part of the convolution;
    // the user's normalisation belongs to its inverse pass.
    if (scales && !(st->useBluestein && !inversePass)) n = configuredLength(st);
    if (st->useBluestein && inversePass) n *= (long double)st->axisLength.intValue;
    return n;
}

}  // namespace spekt::internal
