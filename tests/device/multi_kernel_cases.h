// One system whose axis is split over several kernels, the configuration that fixes the split,
// and the checks against FFTW (plain, with caller-set tuning values, with an omitted axis, from
// an application image); shared by the default and the long multi-kernel tests.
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

// Caller-set values that change the kernels but not the result.
struct TuningCase {
    const char* name;
    MultiKernelCase base;
    void (*tweak)(TransformConfig&);
};

// Creates with the tweak, expects the split and both errors within the bound.
void expectTuningKeepsTheResult(const TuningCase& t);

// An omitted axis beside a split one.
struct OmitCase {
    DeviceSystem system;
    uint64_t omitted;
};

// Only the other axes are transformed, in both directions (local memory 16384 splits them).
void expectOnlyTheOtherAxesTransformed(const OmitCase& oc);

struct ImageCase {
    MultiKernelCase base;
    uint64_t keepUploadOrder;
};

// An application created from the image of a built one gives bit-identical results in both
// directions.
void expectImageGivesBitIdenticalResults(const ImageCase& ic);

// 8192 x 2 on two kernels with separate input and output buffers and offsets (kept in upload
// order or not): the input stays untouched, the forward matches FFTW (in the default order) and
// the inverse of its output gives the input back.
void expectSeparateBuffersWithOffsets(uint64_t keepUploadOrder);
// 8192 split with a separate input buffer that the inverse writes back into: the forward leaves
// the spectrum in the main buffer, the inverse gives the input back.
void expectInverseBackIntoTheInputBuffer(uint64_t keepUploadOrder);
