// The shared-memory array of a main kernel: its row strides (with and without
// bank padding) and its declaration.
#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "kernels/kernel_assembly.h"
#include "core/kernel_gen_state.h"

namespace spekt::internal {


namespace {

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Extra elements per sequence for the real-to-complex and cosine packings
// that keep one or two more values than the transform length.
int64_t sequencePadding(const KernelGenState* st) {
    int64_t N = st->transformLength.intValue;
    int64_t realType = st->dctType ? st->dctType : st->dstType;
    bool packs = st->r2cInKernel || realType == 2 || realType == 3 || (realType == 4 && N % 2 == 1);
    if (!packs || !st->r2cPackingHere || st->axisId != 0 || st->multiKernelReal) return 0;
    if (realType == 2 || realType == 3 || realType == 4) return 1;
    return N % 2 == 0 ? 2 : 1;
}

void setStride(CodeValue* stride, int64_t value) { setIntConstant(stride, value); }

// Contiguous layout: Y sequences, each `stride` elements apart. Returns bytes.
int64_t contiguousLayout(KernelGenState* st, int64_t p) {
    int64_t N = st->transformLength.intValue;
    int64_t M = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t Y = st->groupSize[1].intValue;
    int64_t h = st->sharedBanks / 2;
    int64_t complexBytes = st->complexSize;
    int64_t base = N / M + p;
    int64_t padded = (h > 0 && h < N && isPowerOfTwo(N)) ? ((N / M + p) * (h + 1)) / h : base;
    int64_t plain = (h > 0 && Y < h) ? N / M + h / Y + p : N / M + p + 1;
    if (plain < base) plain = base;
    int64_t candidate = padded > plain ? padded : plain;
    st->bankPadding = 0;
    if (candidate * complexBytes * Y > st->sharedMemoryBytes || st->affineRowWidth > 0) {
        padded = plain = candidate = base;
    }
    setStride(&st->paddedStride, padded);
    setStride(&st->plainStride, plain);
    setStride(&st->sharedStride, plain);
    return complexBytes * Y * candidate;
}

// Strided layout: consecutive transform positions `stride` elements apart,
// the X threads' sequences side by side.
int64_t stridedLayout(KernelGenState* st, int64_t p) {
    int64_t N = st->transformLength.intValue;
    int64_t M = st->registerMultiplier > 1 ? st->registerMultiplier : 1;
    int64_t s = st->groupSize[0].intValue;
    int64_t h = st->sharedBanks / 2;
    int64_t complexBytes = st->complexSize;
    int64_t widened = s;
    if (st->forceStridedAccess && s % 4 == 0 && st->affineStrided <= 0) widened = s + (N < h ? h / N : 1);
    int64_t capacity = complexBytes > 0 ? st->sharedMemoryBytes / complexBytes : 0;
    int64_t plain = (N / M + p) * widened <= capacity ? widened : s;
    setStride(&st->plainStride, plain);
    setStride(&st->paddedStride, plain);
    setStride(&st->sharedStride, plain);
    return (N / M + p) * complexBytes * plain;
}

// The lane kernels of one sequence and of split axes declare their own
// planes with their stages and never address sdata; declaring it anyway
// made a group of 65536 points in single ask for half as much again as its
// planes.
bool ownPlanes(const KernelGenState* st) { return st->laneVectors > 0 || st->splitLanes > 0; }

}  // namespace

void emitSharedMemory(KernelGenState* st, int variant) {
    if (st->status != 0 || ownPlanes(st)) return;
    if (st->complexSize <= 0) {
        setStatus(st, kGenUnsupported);
        return;
    }
    int64_t p = sequencePadding(st);
    // Rader by multiplication keeps its kernel values in a region behind
    // the sequences; the layout is chosen without those bytes.
    int64_t raderRegion = st->raderMultiplicationMax > 0 ? st->raderMultiplicationMax - 1 : 0;
    setIntConstant(&st->raderMultiplicationLength, raderRegion);
    st->sharedMemoryBytes -= raderRegion * st->complexSize;
    int64_t bytes = variant == 0 ? contiguousLayout(st, p) : stridedLayout(st, p);
    st->sharedMemoryBytes += raderRegion * st->complexSize;
    int64_t elements = bytes / st->complexSize + raderRegion;
    st->sharedElements = elements;
    const char* element = lookupTypeName(st, st->splitSharedComplex ? st->realType : st->complexType)->name;
    if (st->status != 0) return;
    int64_t count = elements;
    if (st->splitSharedComplex) {
        count = 2 * elements;
        st->sharedImagOffset = elements;
    }
    st->sharedCopy = 0;
    st->sharedCopyOffset = st->sharedTwoCopies && st->splitSharedComplex ? count : 0;
    if (st->sharedCopyOffset > 0) count *= 2;
    if (variant == 0)
        appendFormatted(st,
                        "__local %s sdata[%lli];// sharedStride - fft size,  gl_WorkGroupSize.y - "
                        "grouped consecutive ffts\n\n",
                        element, (long long)count);
    else
        appendFormatted(st, "__local %s sdata[%lli];\n\n", element, (long long)count);
}

}  // namespace spekt::internal
