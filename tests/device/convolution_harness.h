// Convolution cases and their runner, shared by the default and the long tests: random data and
// random spatial kernels, the kernels turned into spectra by a kernel application
// (kernelAppFlag) of the same system, then one forward dispatch of the convolution application,
// against the direct circular convolution on the host (long double).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "common/ocl_test_env.h"
#include "convolution_reference.h"
#include "device_harness.h"

struct ConvolutionCase {
    const char* name;
    uint64_t dims;
    uint64_t n[3];
    uint64_t features;    // convolutionComponents (1: one kernel per component)
    uint64_t components;  // componentCount with one feature
    uint64_t kernels;     // kernelCount
    uint64_t batch;
    bool conjugate, unitMagnitude, symmetric, real;
    Storage storage;
    uint64_t localMemory;  // 0: the device's; small values split the last axis
};


void PrintTo(const ConvolutionCase& c, std::ostream* os);

// The slot of output j and input i as the public header documents it (not the library's own
// function, so that the layout itself is under test): j * F + i, or symmetric the upper triangle
// row by row, a * F - a(a + 1)/2 + b with a = min(i, j), b = max(i, j).
uint64_t documentedSlot(uint64_t j, uint64_t i, uint64_t F, bool symmetric);
// Complex elements of one block (one component of one batch entry) in memory.
uint64_t blockElements(const ConvolutionCase& c);
ConvolutionGrid gridOf(const ConvolutionCase& c);
// The system's configuration with the normalised inverse; the callers add the convolution.
TransformConfig systemConfig(const ConvolutionCase& c, const OclTestEnv* env, DeviceBuffer* buffer);

struct ConvolutionRun {
    ResultCode created = 0, dispatched = 0;
    double error = INFINITY;
    uint64_t lastAxisUploads = 0;
};

ConvolutionRun runConvolution(const ConvolutionCase& c);

// Runs the case and expects creation, dispatch, the split it asks for and the error within the
// shared bound of its stored precision.
void expectMatchesDirectConvolution(const ConvolutionCase& c);
