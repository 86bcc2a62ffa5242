// Builds the generator record of one single-kernel complex transform by hand
// (the planner's radix decomposition, then the per-kernel values a
// single-kernel axis needs), assembles Spekt_main, and runs it with plain
// OpenCL. Lets the kernel tests check one generated kernel on its own.
#pragma once

#include <CL/cl.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error_bound.h"

struct KernelCase {
    int64_t length = 8;      // transform length N
    int axis = 0;            // 0: contiguous kernel (type 0); 1: strided kernel (type 1)
    int64_t sequences = 1;   // axis 0: sequences (dimension 1); axis 1: length of dimension 0
    int64_t batch = 1;       // batches (third index, through get_global_id(2))
    int64_t perGroup = 1;    // axis 0: sequences per work group; axis 1: neighbours per group
    int precision = 1;       // 1 float, 2 double, 12 double compute with float memory, 0 half memory,
                             // 23 double-double compute with double memory (table twiddles)
    int inverse = 0;
    int normalize = 0;
    int twiddleTable = 0;    // read twiddles from the table instead of computing them
    int wideIndexing = 0;
    int pushOffsets = 0;     // offsets as push constants (given at run time)
    int64_t inputOffsetElements = 0;   // offsets (compiled in unless pushOffsets)
    int64_t outputOffsetElements = 0;
    int separateOutput = 0;  // write to a second buffer instead of in place
    int forceShared = 0;     // read and write through shared memory even where registers would do
    int64_t zeroStart = 0, zeroEnd = 0;  // zero region of the read side of the axis (none when equal)
    int64_t writeZeroStart = 0, writeZeroEnd = 0;  // positions of the axis the write leaves alone
    int64_t dimensionZeroStart = 0, dimensionZeroEnd = 0;  // axis 0: sequences (dimension 1) left alone
    int64_t multiplier = 1;  // register groups (registerMultiplier)
    int forceStrided = 0;    // axis 0 with the strided shared layout: x takes sequences, y the transform
    int workGroupShifts = 0; // declare the three work-group shifts as push constants
    // With workGroupShifts: launch without the first skippedGroups groups along the sequences
    // (y on axis 0, x on axis 1) and let the shift supply their offset; those sequences stay as they were.
    int64_t skippedGroups = 0;
    std::vector<int64_t> stages;  // replaces the planner's stage list when not empty
    // Text-only knobs of a later kernel of a split axis: its uploadStride, the
    // inter-kernel table region and the reordering flag.
    int64_t uploadStride = 1;
    int fourStepTable = 0;
    int reorder = 0;
    int64_t splitAxisLength = 0;  // text only: the whole axis when this kernel is one of several
    int64_t localMemory = 32768;
};

struct GeneratedKernel {
    int32_t status = 0;
    std::string source;
    std::vector<unsigned char> table;  // twiddle table bytes (twiddleTable)
    size_t local[3] = {1, 1, 1};
    size_t global[3] = {1, 1, 1};
    int64_t pushConstantBytes = 0;
    int64_t complexBytes = 8;        // bytes of one complex in memory
    int64_t elements = 0;            // complex elements of one transform set (without offset)
    int type = 0;
};

GeneratedKernel generateKernel(const KernelCase& c);

// Runs the kernel on `input` (c.sequences * c.batch transforms, laid out as
// the case describes) and returns the output, or an empty vector with *error.
std::vector<std::complex<double>> runKernel(const KernelCase& c, const GeneratedKernel& k,
                                            const std::vector<std::complex<double>>& input,
                                            std::string* error);

// The expected result: FFTW's double-precision transform of every sequence
// of the case (zero region zeroed; scaled by 1/N for a normalised inverse).
std::vector<std::complex<double>> referenceTransform(const KernelCase& c,
                                                     const std::vector<std::complex<double>>& input);

// What the output buffer holds afterwards: the reference transform, except
// where the write leaves the buffer alone (it keeps `previous`, the input
// in place or the sentinel of a separate output buffer).
std::vector<std::complex<double>> expectedOutput(const KernelCase& c,
                                                 const std::vector<std::complex<double>>& input);

// Value a separate output buffer holds before the kernel runs.
constexpr double kOutputSentinel = 5;

// The precision the case's result is stored in (compute in double-double or double with
// narrower memory is bounded by the memory), for the shared error bound.
StoredPrecision storedPrecision(const KernelCase& c);

// Reproducible pseudo-random input of n complex values in [-1, 1).
std::vector<std::complex<double>> randomInput(size_t n, unsigned seed);
