// One system whose axis is split over several kernels, the configuration that fixes the split,
// and the check against FFTW; shared by the default and the long multi-kernel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device_harness.h"

struct MultiKernelCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes how the axis is split, whatever the device
    uint64_t splitAxis;
    uint64_t kernels;       // kernels the split axis gets
    int64_t twiddleMode;    // twiddleTableMode: 0 default, 1 tables, -1 computed
    int64_t betweenKernels; // twiddleTable4Step: 0 default, 1 table, -1 computed
    bool normalize;
};

// The case's settings applied to a configuration.
void applyCase(const MultiKernelCase& c, TransformConfig& config);

std::string describe(const MultiKernelCase& c);
void PrintTo(const MultiKernelCase& c, std::ostream* os);
std::string multiKernelCaseName(const ::testing::TestParamInfo<MultiKernelCase>& info);

// Creates, runs forward and inverse, and expects the split and both errors within the bound.
void expectMatchesFftw(const MultiKernelCase& c);
