// What spekt_bench measured, and the three forms it prints them in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PeerResult {
    std::string library;
    bool ok = false;
    std::string failure;
    double createSeconds = 0;  // cold: planning, kernel generation and compilation
    double firstPairMs = 0;    // the first forward+inverse pair after creation
    double medianPairMs = 0;   // median over the batches of the per-pair time
    double error = 0;          // relative L2 of one forward against FFTW in double precision
};

struct SystemResult {
    uint64_t n = 0;
    uint64_t batch = 0;
    uint64_t bytes = 0;
    bool isDouble = false;
    std::vector<PeerResult> peers;
};

struct BenchInfo {
    std::string device;
    std::string driver;
    std::string platform;
    unsigned computeUnits = 0;
    int fftwThreads = 0;
    uint64_t bufferBytes = 0;
    int batches = 0;
    int pairsPerBatch = 0;
    std::string kernelCache;  // POCL_KERNEL_CACHE as the run saw it
};

// A pair reads and writes the buffer twice: 4 * bytes moved.
double gibPerSecond(const SystemResult& s, const PeerResult& p);
// FFTW's convention: 5 N log2 N flops per transform, two transforms per pair.
double gflopPerSecond(const SystemResult& s, const PeerResult& p);

void printTable(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results);
void writeCsv(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results);
void writeJson(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results);
