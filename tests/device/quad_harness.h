// Transforms in every precision mode against FFTW's quadruple-precision interface (fftwq_):
// the stored input, exact in the mode's storage, is transformed in quad, so the reference adds
// no error of its own even to a double-double result. One forward and one inverse run per
// case; the inverse starts from the stored exact spectrum, so its error is its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device_harness.h"

enum class PrecisionMode { Half, Single, DoubleCompute, Double, DoubleDoubleCompute, DoubleDouble };

struct QuadCase {
    DeviceSystem system;  // the storage field is not used
    PrecisionMode mode;
    bool normalize;
    uint64_t localMemory = 0;  // fixes how the axes are split (0: the device's own)
    uint64_t kernels = 1;      // kernels of the longest axis
    uint32_t algorithms = 0;   // kUses* bits the plan must use
    bool halfMemoryOnly = false;  // with Half: single values between the transforms
};

struct QuadRound {
    ResultCode created = -1;
    ResultCode dispatched = -1;
    double forward = INFINITY;
    double inverse = INFINITY;
    uint64_t kernels = 0;
    uint32_t algorithms = 0;
};

// The precision the mode keeps in memory, which the shared bound takes.
StoredPrecision storedPrecisionOf(PrecisionMode mode);
double quadBound(const QuadCase& c);
const char* modeName(PrecisionMode mode);

// With zeroLowParts, every table the application reads loses its low parts after creation
// (double-double only): the transform is then only as accurate as double.
QuadRound runQuadRound(const QuadCase& c, bool zeroLowParts = false);

// Runs the case and expects creation, dispatch, the planned split and algorithms and both
// errors within the bound; notes the larger error for its mode.
void expectMatchesQuadFftw(const QuadCase& c);

// The largest error noted per mode in this process (expectMatchesQuadFftw notes its own).
void noteQuadError(PrecisionMode mode, double error);
double largestQuadError(PrecisionMode mode);

std::string quadCaseName(const QuadCase& c);
void PrintTo(const QuadCase& c, std::ostream* os);
inline std::string quadParamName(const ::testing::TestParamInfo<QuadCase>& info) { return quadCaseName(info.param); }
