// The contract between a fuzz target and the two ways of running it: the
// seeded mutation loop of the test suite (fuzz_driver.cpp, a fixed number of
// inputs from a fixed seed, registered in CTest) and libFuzzer for long runs
// (SPEKT_FUZZER=ON with clang). A target defines both functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs one input; returns 0. A fault shows as a sanitizer report or crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Inputs the mutation loop starts from (and that seed a libFuzzer corpus).
std::vector<std::vector<uint8_t>> fuzzSeeds();
