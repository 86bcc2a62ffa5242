// Layout and host values of a kernel's twiddle lookup table. Pure host
// arithmetic: no device, no text. The builder (twiddle_table.h), the kernel
// assembly (running lutOffset) and the stage generators all size a stage
// region with twiddleStageBlocks, so the offsets they compute cannot drift
// apart.
//
// Regions, in table order (offsets count entries):
//   1. the kernel's stages 1 .. n-1 (stage 0 needs no twiddles);
//   2. for each method-0 Rader prime its inner stage list (lutForwardOffset),
//      then for each the same list reversed (lutInverseOffset);
//   3. lut4StepOffset: with useLUT4Step on a later kernel of the axis, the
//      uploadStride x transformLength twiddles between the kernels;
//   4. cosine and sine transforms: types II and III keep N/2 + 2 entries of
//      angle pi*i/(2N) at cosineLutOffset in the kernel that pre- or
//      post-processes; type IV with even N keeps N/4 + 2 entries of pi*i/N
//      (cosineLutOffset, in the kernel that reads first) and N/2 entries of
//      -pi*(2i+1)/(4N) (cosineLutOffset2, in the kernel that writes last);
//   5. the Rader kernels (lutKernelOffset) when they are not kernel constants.
// An entry is (cos t, sin t) of the positive angle t.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;

// Number of subLength-sized blocks a stage of radix `radix` owns in the
// table. A Rader stage (raderStage non-zero: its stageRader entry is set)
// takes `radix` blocks (entry i*r + j); a power of two 2^k takes k blocks
// (one per radix-2 layer of the butterfly); any other radix takes radix-1
// blocks (one per non-trivial element). The size follows the stage's own
// kind, never the radix alone: a prime that is a direct radix in one
// configuration can be a Rader stage in another.
int64_t twiddleStageBlocks(int64_t radix, int raderStage);

// Entries of the stage regions of a stage list: sum over stages s >= 1 of
// twiddleStageBlocks(r_s) * (r_0 * ... * r_{s-1}). raderFlags may be null.
int64_t stageRegionEntries(const int64_t* radices, const int64_t* raderFlags, int64_t count);

constexpr int kMaxTableRaders = 16;

struct TwiddleOffsets {
    int64_t entryCount;  // total entries of the table (may be 0)
    int64_t lut4StepOffset;
    int64_t cosineLutOffset, cosineLutOffset2;
    int64_t raderForward[kMaxTableRaders];
    int64_t raderInverse[kMaxTableRaders];
    int64_t raderKernel[kMaxTableRaders];
};

// Lays out the table of the kernel described by `st` (stage lists, Rader
// records, useLUT4Step, uploadId, uploadCount, uploadStride,
// transformLength, raderKernelsInConstants, dctType/dstType, inverse,
// axisLengthConfig, useBluestein, chainIndex) and, when `values` is not null, writes every
// entry as two doubles (cos, sin) at values[2 * entry], computed in quadruple precision and
// rounded; `lows`, when not null, receives the rest (cos - high, sin - high) the same way,
// the low parts of a double-double table. Returns 0, or 6 when the kernel has more Rader
// records than kMaxTableRaders.
int32_t computeTwiddleTable(const KernelGenState* st, TwiddleOffsets* offsets, double* values,
                            double* lows = nullptr);

// Writes the offsets into the kernel's state and its Rader records.
void applyTwiddleOffsets(KernelGenState* st, const TwiddleOffsets* offsets);

// Bytes of one entry: 8 single (and half) compute, 16 double, 32 double-double.
// Precision level of a table whose entries carry quadruple-precision low parts.
constexpr int kPrecisionLevelDoubleDouble = 3;

int64_t twiddleEntryBytes(int precisionLevel);

// Packs `entries` (cos, sin) pairs into the layout of the precision:
// float cos, sin; double cos, sin; double-double cos high, cos low, sin
// high, sin low with the low parts from `lows` (zero when it is null). `out`
// holds entries*entryBytes bytes.
void packTwiddleEntries(const double* values, int64_t entries, int precisionLevel, void* out,
                        const double* lows = nullptr);

}  // namespace spekt::internal
