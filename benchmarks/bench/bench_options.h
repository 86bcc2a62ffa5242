// The command line of spekt_bench.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench_run.h"

struct BenchOptions {
    int device = 0;
    uint64_t bufferBytes = uint64_t(256) << 20;
    std::vector<uint64_t> lengths = {8, 64, 1024, 4096, 65536, 2187};
    std::vector<bool> precisions = {false, true};  // single, then double
    BenchMethod method;
    int threads = 0;  // 0: the device's compute units
    double planSeconds = 20.0;  // FFTW_MEASURE's planning limit per plan
    std::string csvPath;
    std::string jsonPath;
};

bool parseBenchOptions(int argc, char** argv, BenchOptions* o);
std::string benchUsage(const char* program);
