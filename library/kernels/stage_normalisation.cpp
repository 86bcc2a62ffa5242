#include "kernels/stage_normalisation.h"

#include "core/code_value.h"
#include "core/kernel_gen_state.h"
#include "core/upload_order.h"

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

// Half storage reads and writes half in every kernel; half only at the ends
// (precisionHalfMemoryOnly) in none, so every kernel of an axis agrees.
bool halfMemory(const KernelGenState* st) {
    return typePrecision(st->inputMemRealType) == kPrecisionHalf &&
           typePrecision(st->outputMemRealType) == kPrecisionHalf;
}

// Upload 0 divides, except on a split axis kept in half memory: the values
// between its kernels are half, whose range (65504) the partial sums of an
// undivided inverse exceed on long axes, so the kernel that runs first
// divides there. (Bluestein's chains keep upload 0.)
bool dividingUpload(const KernelGenState* st) {
    if (!halfMemory(st) || st->useBluestein) return st->uploadId == 0;
    const UploadOrder order = uploadOrderOf((int)st->inverse, st->reorderActive != 0, false, (uint64_t)st->uploadCount);
    return runsFirst(order, (uint64_t)st->uploadId);
}

}  // namespace

long double stageScaleLength(const KernelGenState* st, int64_t subLength, double baseAngle) {
    if (subLength != 1 || !dividingUpload(st)) return 1;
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
