// Half storage against FFTW on the half-rounded input: the cases (with precisionHalfMemoryOnly
// only the ends are half), one forward and one inverse run and the check, shared by the default
// and the long half-storage tests.
#pragma once

#include <string>

#include "device_harness.h"

struct HalfCase {
    DeviceSystem system;
    bool memoryOnly;
    bool normalize;
    bool separate = false;      // half values in inputBuffer, the inverse writes back there
    uint64_t localMemory = 0;   // fixes how the axes are split (0: the device's own)
    uint64_t kernels = 1;       // kernels of axis 0
};

std::string halfCaseName(const HalfCase& c);
void PrintTo(const HalfCase& c, std::ostream* os);
// The case's half settings in a configuration; `input` receives the half values when separate.
void configureHalf(const HalfCase& c, DeviceBuffer* input, TransformConfig& config);
RoundErrors runHalfRound(const HalfCase& c);
// Expects creation, dispatch, the kernels of axis 0 and both errors within the half bound.
void expectHalfMatchesFftw(const HalfCase& c);
