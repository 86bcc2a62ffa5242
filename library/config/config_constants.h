// Named defaults and vendor rows of the configuration step, in one place.
#pragma once

#include <cstdint>

#include <CL/cl.h>

#include "core/vendor_ids.h"

namespace spekt::internal {


namespace config {

constexpr uint64_t kMaxDimensions = 4;

// Plain defaults.
constexpr uint64_t kDefaultTargetGroupThreads = 128;
constexpr uint64_t kDefaultSharedBankCount = 32;
constexpr uint64_t kDefaultCodeBufferBytes = 4000000;
constexpr uint64_t kDefaultFragmentBufferBytes = 5000;
constexpr uint64_t kNoGroupCountLimit = ~uint64_t(0);

// Rader bounds.
constexpr uint64_t kFirstRaderPrime = 17;
constexpr uint64_t kFirstRaderPrimeDoubleDouble = 11;
constexpr uint64_t kRaderMultiplyBound = 17;
constexpr uint64_t kRaderMultiplyBoundAmdNvidia = 89;
constexpr uint64_t kRaderMultiplyBoundDoubleDouble = 29;
constexpr uint64_t kRaderFftLowerBound = 17;
constexpr uint64_t kRaderFftLowerBoundAmdDoubleDouble = 19;
constexpr uint64_t kRaderFftLowerBoundAmdDouble = 29;
constexpr uint64_t kRaderUpperBound = 16384;

// Kernel split thresholds.
constexpr uint64_t kThreeKernelThresholdSingle = 0x80000;
constexpr uint64_t kThreeKernelThresholdDouble = 0x40000;
constexpr uint64_t kThreeKernelThresholdNvidia = 0x400001;
constexpr uint64_t kThreeKernelThresholdDoubleDouble = 0x80000;

// Local memory: NVIDIA keeps 16 bytes for itself; cosine and sine kernels
// are capped; below this size AMD and Intel allow more registers.
constexpr uint64_t kNvidiaLocalMemoryReserve = 16;
constexpr uint64_t kCosineLocalMemoryCap = 0x29000;
constexpr uint64_t kSmallLocalMemory = 65536;

// The largest registerMultiplierLimit a caller may set: a thread holds at
// most 16 registers per radix (the register table), and the planner's
// searches over multipliers stay short.
constexpr uint64_t kMaxRegisterMultiplierLimit = 16;

// Kernels index memory with 32-bit integers unless some buffer holds this
// many scalars or more.
constexpr uint64_t kWideIndexingScalars = uint64_t(1) << 32;

// One row of the vendor table. Values that depend on the precision carry
// both forms; "double" means any of the four double flags.
struct VendorRow {
    uint64_t vendorId;  // 0 = any other vendor (last row)
    uint64_t coalescingBytes;
    uint64_t coalescingBytesHalf;
    int64_t twiddleTableModeSingle;
    int64_t twiddleTableModeDouble;
    uint64_t registerMultiplierLimit;
    uint64_t registerMultiplierLimitSmallLocal;  // local memory below kSmallLocalMemory
    uint64_t waveSize;
    uint64_t threeKernelThresholdSingle;
    uint64_t threeKernelThresholdDouble;  // precisionDouble or double-double
    uint64_t localMemoryReserve;
    uint64_t raderMultiplyBound;
};

constexpr VendorRow kVendorRows[] = {
    {kVendorIdAmd, 32, 64, -1, 1, 2, 4, 64, kThreeKernelThresholdSingle, kThreeKernelThresholdDouble, 0,
     kRaderMultiplyBoundAmdNvidia},
    {kVendorIdNvidia, 32, 64, -1, 1, 4, 4, 32, kThreeKernelThresholdNvidia, kThreeKernelThresholdNvidia,
     kNvidiaLocalMemoryReserve, kRaderMultiplyBoundAmdNvidia},
    {kVendorIdIntel, 64, 128, 1, 1, 1, 2, 32, kThreeKernelThresholdSingle, kThreeKernelThresholdDouble, 0,
     kRaderMultiplyBound},
    {0, 64, 128, -1, 1, 1, 1, 32, kThreeKernelThresholdSingle, kThreeKernelThresholdDouble, 0,
     kRaderMultiplyBound},
};

// Rows chosen by what the device is (CL_DEVICE_TYPE), applied over its
// vendor row. A CPU device reports the id of the vendor of its processor
// (PoCL on a Xeon says 0x8086, the Intel GPU row), but its local memory is
// ordinary cached memory without banks, and its compiler runs a work-group
// as loops over the work-items that every barrier cuts apart, saving each
// item's live registers in between. So a kernel whose work-items hold whole
// sequences in registers reads them straight from global memory and writes
// them straight back (no shared-memory round trip, no barrier around it), and
// adds complex values as vectors, which that compiler packs. Bank padding
// stays: dropping it was not faster, as the padding also keeps power-of-two
// strides off the same cache sets. A device that matches no row keeps its
// vendor row as it is.
//
// The same compiler hands each loop over the work-items to a loop vectoriser,
// which packs items into vector lanes only where every access of the loop is
// a scalar whose address grows linearly with the item: so kernels that
// exchange through shared memory keep it as real and imaginary planes without
// padding, move buffers and twiddles part by part, and run their items as rows
// of a two-dimensional group whose row index never enters a division
// (affineSharedLayout).
//
// Faster still, where they cover the kernel, the shared-memory kernels of
// plain complex axes run several butterflies of a work-item as the lanes of
// vectors (real and imaginary parts apart, in separate shared arrays): the
// kernel text itself is written on vectors, so the arithmetic is packed
// whatever the vectoriser makes of the loops. Lanes per precision (single,
// double); -1 keeps the usual kernels. A kernel in lanes does not also take
// the affine layout.
//
// The registers each item saves at a barrier live on the stack of the worker
// thread that runs the group (PoCL: one array per value that crosses a
// barrier, so the bytes grow with the items, their registers and the
// kernel's passes), and a thread's
// stack is 8 MiB unless the program says otherwise. Groups above it crashed
// the caller's process: a one-kernel Bluestein axis of 42875 points (2859
// items, single) needed 8.8 MiB of stack, a type-IV cosine of 59049 points
// in double 9.3 MiB. So a CPU device bounds the planner's estimate of a
// group's private bytes (core/group_private.h): compiled frames came to at
// most 1.8 times the estimate, and 3 MiB keeps them under 5.4 MiB. A
// one-kernel axis is judged by the group its kernel setup shapes: the lane
// kernels below keep no register across a barrier and run far fewer items,
// so 32768 points in double (estimate 3.4 MiB for the usual 4096 items) run
// on one kernel of 512 items, estimated at 0.4 MiB, in a 4 KiB frame, twice
// as fast as the split (3 cores, alternated: 38 to 44 ms a pair against 80
// to 92 at 64 MiB, 144 to 154 against 282 to 301 at 256 MiB).
//
// Short axes (16 to 128 points) go fastest with no group work at all: each
// work-item holds one sequence as vectors of consecutive positions, so that
// its loads and stores are whole vectors, the butterflies between vectors are
// packed, and one transposition in registers turns the lanes for the
// butterflies within a vector (sequenceInLanes). Sequences spread over items
// still paid for a shared-memory exchange and its barrier per stage, and
// items holding several sequences as lanes spilled their registers; this
// form was 3 to 5 times faster than either on the 15-core Xeon. Sequences of
// 2 to 8 points lie whole in one vector of 8 complex positions, transformed
// by shuffles within it: the scalar kernels of one sequence per item were
// not vectorised across items (their complex types stop the loop
// vectoriser), so single precision spent some 85 scalar instructions on
// each 64-byte sequence and ran at half the speed of double.
//
// One-kernel axes of other lengths (2187 = 3^7, 1000, 3125, ...) had none of
// these: the lane kernels of one sequence need the vector width to divide
// N / R, which no odd length allows, so they ran the usual kernels, one
// sequence per group, each item's nine registers saved and restored at both
// barriers of every exchange, all of it scalar. Their lanes go across
// neighbouring sequences instead (sequencesAcrossLanes, per precision):
// eight sequences of a group in shared planes with their positions
// interleaved, so every butterfly is a vector operation whatever the length,
// its twiddles scalars the lanes share, and the only lane shuffles are one
// square transposition at the read and one at the write. On 3 cores of the
// Xeon at 64 MiB this took 2187 single from 157 to 46 ms a pair (FFTW 129),
// 1000 single from 256 to 43 (FFTW 49), 6561 double from 125 to 49 (FFTW
// 74); four lanes ran 2187 single in 83 ms. Its first pair (PoCL compiling)
// took 6.1 s instead of 1.8 s until its units became functions called per
// unit and its accesses whole-vector dereferences: 0.9 to 1.4 s for 243 to
// 6561 on 2 cores, below the kernels it replaced.
//
// The later kernels of split axes hold eight neighbouring sequences per
// work-item as vector lanes (splitSequenceLanes), so that every access of the
// buffers is a whole vector: the later kernel of 131072 single took 18.5 ms
// instead of 39.3 (64 MiB, 5 cores). It is still bound by its instructions
// (shuffles, shared planes, spills), not by memory.
//
// Their first kernel reads dense sequences and writes them transposed
// (element p of sequence t at t + p * M): in the strided layout its items
// moved one scalar at a time and took 57.6 of the 148.9 ms of a pair of
// 131072 single (64 MiB, 4 cores). It runs the one-kernel lane stages
// instead (splitFirstLanes), a group of eight sequences whose outputs are
// neighbours, and turns the last stage's shared planes into vectors across
// the sequences by one transposition in registers, so that its reads and
// writes of the buffers are whole vectors.
//
// Where that form does not apply, the first kernel takes neighbouring
// sequences as its packed items; groups of four sequences ran fastest (splitFirstGroupSequences). On
// 2 cores of the Xeon at 64 MiB, alternated, its time per pair went with
// 4 instead of 8 sequences from 232 to 192 ms (131072 single, 512 points),
// 132 to 100 (32768 double), 144 to 119 (65536 double), 151 to 122 (262144
// double, 4096 points); 2 sequences were slower than 8 in single, and 16 or
// 32 twice as slow (the 32 KiB rule gave 16 to a first kernel of 256 points
// in single, 32 to one of 128).
struct DeviceTypeRow {
    cl_device_type typeBit;
    int64_t sequencePerItemDirect;
    int64_t affineSharedLayout;
    int64_t laneVectorWidthSingle;
    int64_t laneVectorWidthDouble;
    uint64_t groupPrivateBytes;  // 0 = no bound
    int64_t sequenceInLanes;
    int64_t sequencesAcrossLanesSingle;
    int64_t sequencesAcrossLanesDouble;
    int64_t splitSequenceLanes;
    int64_t splitFirstLanes;
    int64_t splitFirstGroupSequences;
};

constexpr uint64_t kCpuGroupPrivateBytes = uint64_t(3) << 20;

constexpr DeviceTypeRow kDeviceTypeRows[] = {
    {CL_DEVICE_TYPE_CPU, 1, 1, 8, 8, kCpuGroupPrivateBytes, 1, 8, 8, 8, 1, 4},
};

}  // namespace config

}  // namespace spekt::internal
