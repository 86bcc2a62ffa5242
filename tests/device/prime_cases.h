// A length with prime factors above the radix range, planned on a vendor's row (its Rader
// bounds, local memory and work-group limit), and the check against FFTW; shared by the default
// and the long prime-length tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device_harness.h"

struct PrimeCase {
    DeviceSystem system;
    uint64_t vendor;  // plans follow this vendor's Rader bounds
    uint64_t localMemory;
    bool normalize = false;
    uint64_t maxGroup = 0;  // work-group limit of the row (0: the test device's)
};

// Creates with the row's facts, runs forward and inverse, expects both within the bound.
void expectPrimeCaseMatchesFftw(const PrimeCase& c);
std::string primeCaseName(const ::testing::TestParamInfo<PrimeCase>& info);
