// Generated kernels run on the device: each case builds one Spekt_main with
// plain OpenCL and compares its result with FFTW in double, within the shared
// error bound (common/error_bound.h) of the stored precision.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "kernel_fixture.h"

namespace {

std::string describe(const KernelCase& c) {
    return "N=" + std::to_string(c.length) + " axis=" + std::to_string(c.axis) +
           " sequences=" + std::to_string(c.sequences) + " batch=" + std::to_string(c.batch) +
           " perGroup=" + std::to_string(c.perGroup) + " precision=" + std::to_string(c.precision) +
           " inverse=" + std::to_string(c.inverse) + " table=" + std::to_string(c.twiddleTable) +
           " shared=" + std::to_string(c.forceShared) + " push=" + std::to_string(c.pushOffsets) +
           " wide=" + std::to_string(c.wideIndexing) + " zero=[" + std::to_string(c.zeroStart) + "," +
           std::to_string(c.zeroEnd) + ")";
}

// Returns the error, or -1 after a failed assertion.
double runCase(const KernelCase& c) {
    GeneratedKernel k = generateKernel(c);
    EXPECT_EQ(k.status, 0) << describe(c);
    if (k.status != 0) return -1;
    std::vector<std::complex<double>> input = randomInput(k.elements, (unsigned)c.length);
    std::string error;
    std::vector<std::complex<double>> output = runKernel(c, k, input, &error);
    EXPECT_FALSE(output.empty()) << describe(c) << ": " << error << "\n" << k.source;
    if (output.empty()) return -1;
    double err = relativeL2(output, expectedOutput(c, input));
    EXPECT_LE(err, transformErrorBound(storedPrecision(c), c.length))
        << describe(c) << "\n" << (err > 1 ? k.source : std::string());
    return err;
}

KernelCase makeCase(int64_t length, int axis, int64_t sequences, int64_t perGroup) {
    KernelCase c;
    c.length = length;
    c.axis = axis;
    c.sequences = sequences;
    c.perGroup = perGroup;
    return c;
}

}  // namespace

// Each length's stages: none (length 1: read and write only); 2, 3, 5, 7, 11, 13 alone; 4·4, 6·3, 10·2, 12·2,
// 15·3, 14·15, 8·5·5·5 (mixed registers per thread), 16·16·16.
TEST(GeneratedKernelDevice, EveryRadixOnTheContiguousAxis) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int64_t n : {1, 2, 3, 5, 7, 11, 13, 16, 18, 20, 24, 45, 210, 1000, 4096}) runCase(makeCase(n, 0, 3, 1));
}

// Strided kernels with five neighbouring sequences in groups of four, so the
// last group runs partly past the data: 6, 9, 5·12, 8·8·2, 11·13.
TEST(GeneratedKernelDevice, StridedAxisWithPartialGroups) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int64_t n : {6, 9, 60, 128, 143}) runCase(makeCase(n, 1, 5, 4));
}

TEST(GeneratedKernelDevice, DoubleAndMixedPrecision) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase inverse = makeCase(60, 0, 2, 1);
    inverse.precision = 2;
    inverse.inverse = 1;
    inverse.normalize = 1;
    runCase(inverse);
    KernelCase strided = makeCase(49, 1, 3, 2);
    strided.precision = 2;
    runCase(strided);
    KernelCase mixed = makeCase(96, 0, 2, 1);
    mixed.precision = 12;  // double compute, float memory: conversion functions
    runCase(mixed);
}

// Table twiddles, including a stage that stages its block in shared memory
// (256 = 8·8·4: the second stage has subLength 8 < waveSize).
TEST(GeneratedKernelDevice, TwiddleTable) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase mixed = makeCase(1000, 0, 1, 1);
    mixed.twiddleTable = 1;
    runCase(mixed);
    KernelCase staged = makeCase(256, 0, 2, 1);
    staged.twiddleTable = 1;
    staged.inverse = 1;
    runCase(staged);
    KernelCase strided = makeCase(60, 1, 3, 2);
    strided.twiddleTable = 1;
    strided.precision = 2;
    runCase(strided);
}

// Several sequences in one work group share sdata row by row; ten sequences
// in groups of four leave the last group partly empty.
TEST(GeneratedKernelDevice, SeveralSequencesPerGroup) {
    SPEKT_REQUIRE_DEVICE(env);
    runCase(makeCase(16, 0, 10, 4));
    KernelCase table = makeCase(64, 0, 3, 2);
    table.twiddleTable = 1;
    runCase(table);
}

// The same transforms through shared memory at both ends instead of registers.
TEST(GeneratedKernelDevice, ReadAndWriteThroughSharedMemory) {
    SPEKT_REQUIRE_DEVICE(env);
    for (KernelCase c : {makeCase(8, 0, 2, 1), makeCase(12, 1, 3, 2), makeCase(360, 0, 1, 1)}) {
        c.forceShared = 1;
        runCase(c);
    }
    // 64 = 8·8 with table twiddles: the last stage stages its block in sdata
    // and then stores its outputs there.
    KernelCase staged = makeCase(64, 0, 2, 1);
    staged.forceShared = 1;
    staged.twiddleTable = 1;
    runCase(staged);
}

// Offsets compiled in or given as push constants (32- and 64-bit members),
// a separate output buffer, and batches through the third launch index.
TEST(GeneratedKernelDevice, OffsetsBuffersAndBatches) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase compiled = makeCase(32, 0, 2, 1);
    compiled.inputOffsetElements = 3;
    compiled.outputOffsetElements = 5;
    compiled.separateOutput = 1;
    runCase(compiled);
    KernelCase wide = makeCase(20, 1, 3, 2);
    wide.pushOffsets = 1;
    wide.wideIndexing = 1;
    wide.inputOffsetElements = 7;
    wide.outputOffsetElements = 2;
    wide.separateOutput = 1;
    runCase(wide);
    KernelCase batched = makeCase(24, 0, 2, 1);
    batched.pushOffsets = 1;
    batched.inputOffsetElements = batched.outputOffsetElements = 4;
    batched.batch = 3;
    runCase(batched);
}

// A zero region on the read side: those elements are never read and count as zero.
TEST(GeneratedKernelDevice, ZeroRegionOnTheReadSide) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase direct = makeCase(16, 0, 2, 1);
    direct.zeroStart = 4;
    direct.zeroEnd = 12;
    runCase(direct);
    KernelCase shared = makeCase(12, 1, 3, 2);
    shared.zeroStart = 2;
    shared.zeroEnd = 5;
    shared.forceShared = 1;
    runCase(shared);
}

// A contiguous kernel whose work group runs the transform along y, with the
// sequences side by side in the strided shared layout.
TEST(GeneratedKernelDevice, ContiguousKernelWithStridedSharedLayout) {
    SPEKT_REQUIRE_DEVICE(env);
    for (KernelCase c : {makeCase(16, 0, 8, 4), makeCase(60, 0, 5, 2)}) {
        c.forceStrided = 1;
        runCase(c);
    }
}

// Two and four register groups: shared memory holds one chunk at a time and
// the last stage, of the groups' radix, combines them in registers.
TEST(GeneratedKernelDevice, RegisterGroups) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int64_t multiplier : {2, 4})
        for (KernelCase c : {makeCase(64, 0, 2, 1), makeCase(256, 1, 3, 2)}) {
            c.multiplier = multiplier;
            runCase(c);
        }
    // The inverse's 1/N after the first stage, with the groups in turn.
    KernelCase scaled = makeCase(64, 0, 2, 1);
    scaled.multiplier = 2;
    scaled.inverse = 1;
    scaled.normalize = 1;
    runCase(scaled);
}

// The write side's zero region: those positions of the output stay as they were.
TEST(GeneratedKernelDevice, ZeroRegionOnTheWriteSide) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase contiguous = makeCase(16, 0, 3, 1);
    contiguous.writeZeroStart = 3;
    contiguous.writeZeroEnd = 9;
    contiguous.separateOutput = 1;
    runCase(contiguous);
    KernelCase strided = makeCase(20, 1, 5, 4);
    strided.writeZeroStart = 10;
    strided.writeZeroEnd = 20;
    strided.forceShared = 1;
    runCase(strided);
}

// Sequences inside dimension 1's zero region are neither read nor written.
// With four sequences per group the region [3, 5) covers part of two groups;
// the other sequences of those groups must still be transformed.
TEST(GeneratedKernelDevice, ZeroRegionOfTheOtherDimension) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int64_t perGroup : {1, 4}) {
        KernelCase c = makeCase(12, 0, 10, perGroup);
        c.dimensionZeroStart = 3;
        c.dimensionZeroEnd = 5;
        c.separateOutput = 1;
        runCase(c);
    }
}

// Double-double compute with double memory: shared memory split into real
// and imaginary planes, table twiddles. The result is bounded by the double
// storage (and FFTW's double reference).
TEST(GeneratedKernelDevice, DoubleDoubleCompute) {
    SPEKT_REQUIRE_DEVICE(env);
    for (KernelCase c : {makeCase(24, 0, 2, 1), makeCase(20, 1, 3, 2), makeCase(64, 0, 3, 2)}) {
        c.precision = 23;
        c.twiddleTable = 1;
        runCase(c);
    }
    // Shared memory cleared plane by plane before a read with a zero region.
    KernelCase zeroed = makeCase(16, 0, 2, 1);
    zeroed.precision = 23;
    zeroed.twiddleTable = 1;
    zeroed.forceShared = 1;
    zeroed.zeroStart = 5;
    zeroed.zeroEnd = 11;
    runCase(zeroed);
}

// Work-group shifts as push constants: the launch leaves out the first
// groups along the sequences and the shift supplies their offset, so exactly
// the other sequences are transformed.
TEST(GeneratedKernelDevice, WorkGroupShifts) {
    SPEKT_REQUIRE_DEVICE(env);
    KernelCase contiguous = makeCase(16, 0, 12, 4);
    KernelCase strided = makeCase(12, 1, 8, 4);
    KernelCase batched = makeCase(10, 0, 3, 1);
    batched.batch = 2;
    batched.wideIndexing = 1;
    for (KernelCase c : {contiguous, strided, batched}) {
        c.workGroupShifts = 1;
        c.skippedGroups = 1;
        c.separateOutput = 1;
        runCase(c);
    }
}
