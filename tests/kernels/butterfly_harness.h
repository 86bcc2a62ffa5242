// A one-work-item test kernel around radix butterflies: it loads R complex
// inputs, runs one butterfly per block (each block with its own direction,
// sub-transform length and twiddle source), and stores the R outputs of
// every block. Generation goes through the library's own code values and
// emitters; the harness lines around the butterflies are test text.
#pragma once

#include <CL/cl.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "common/error_bound.h"

enum class TwiddleSource { Computed, Table, SharedTable };

// Default position of the butterfly inside its sub-transform; its twiddle
// angle is stageInvocationID * (+-pi / subLength).
constexpr int64_t kHarnessInvocation = 3;
constexpr int64_t kHarnessSubLength = 5;

struct ButterflyBlock {
    int inverse;        // 1 inverse, 0 forward
    int64_t subLength;  // 1: first stage, no twiddles
    TwiddleSource source;
    int64_t invocation = kHarnessInvocation;  // stageInvocationID, below subLength
};

struct ButterflyKernel {
    std::string source;                   // whole kernel text
    std::vector<std::string> butterflies;  // the text each butterfly wrote
    int32_t status = 0;                   // generator status after the last block
    std::vector<double> angles;           // value of `angle` per block (computed twiddles)
    // Twiddle table: one stage region per table block, at lutOffset[m]
    // entries (the stage folds it into LUTId, as the kernels do).
    std::vector<unsigned char> table;
    std::vector<int64_t> lutOffset;
};

// precision: 1 float, 2 double, 3 double-double (table twiddles only: the
// double-double kernel has no in-kernel sine and cosine).
ButterflyKernel generateButterflyKernel(int64_t radix, int precision,
                                        const std::vector<ButterflyBlock>& blocks);

// Builds and runs the kernel on the device: inputs are the R values of every
// block; returns the outputs of every block (R per block), or an empty vector
// with *error set.
std::vector<std::complex<long double>> runButterflyKernel(
    cl_context context, cl_device_id device, cl_command_queue queue, const ButterflyKernel& kernel,
    int64_t radix, int precision, size_t blockCount,
    const std::vector<std::complex<long double>>& inputs, std::string* error);

// The DFT that every butterfly computes, in long double:
//   y_k = sum_j x_j e^{i a 2j/R} e^{s 2 pi i j k / R}, s = +1 inverse, -1 forward.
std::vector<std::complex<long double>> referenceButterfly(const std::vector<std::complex<long double>>& x,
                                                          long double angle, int inverse);

// Angle a of a block as the reference sees it (0 for subLength 1).
long double blockAngle(const ButterflyKernel& kernel, const ButterflyBlock& block, size_t index);

// True when the text holds a loop keyword.
bool containsLoop(const std::string& text);

// Every radix that has a butterfly.
constexpr int64_t kButterflyRadices[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32};
// One radix of each butterfly family (small, power of two, prime, composite), and the others.
constexpr int64_t kFloatButterflyRadices[] = {2, 8, 13, 15};
constexpr int64_t kOtherFloatButterflyRadices[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 16, 32};

// Fixed inputs in [-1, 1) from a xorshift64 generator started at `state`
// (non-zero): the same on every run.
std::vector<std::complex<long double>> butterflyInputs(size_t count, uint64_t state);
// The inputs of the default butterfly tests.
std::vector<std::complex<long double>> butterflyTestInputs(size_t count, unsigned seed);

// The precision a butterfly's result is bounded by (the shared error bound of
// common/error_bound.h over the radix): 1 single, 2 double, and double for
// double-double too, whose butterfly constants and table entries are doubles.
StoredPrecision butterflyStoredPrecision(int precision);

// One butterfly per direction and twiddle source a stage can hand it, of the radix in the
// precision (1 float, 2 double), compiled and run on the test device: no loops in its text, and
// every block's result within the bound of the direct DFT.
void expectButterflyMatchesDirectDft(int64_t radix, int precision);
// "radix<R>_float" or "radix<R>_double".
std::string butterflyParamName(const ::testing::TestParamInfo<std::tuple<int64_t, int>>& info);
