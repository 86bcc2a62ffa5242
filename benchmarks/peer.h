// One FFT implementation timed on batched 1-D single-precision complex transforms in place:
// milliseconds per forward+inverse pair over a buffer of `batch` transforms of length n.
#pragma once

#include <CL/cl.h>

#include <cstdint>
#include <vector>

struct Device {
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
};

struct PeerRun {
    bool ok = false;
    double msPerPair = 0;
    double forwardError = 0;  // relative L2 error of one forward against FFTW in double precision
    const char* failure = "";
};

struct BenchSystem {
    uint64_t n;
    uint64_t batch;
    uint64_t pairs;                  // timed pairs after one warm-up pair
    const std::vector<float>* input;  // interleaved complex, n * batch values
    const std::vector<double>* reference;  // its forward spectrum (null: no error check)
};

double secondsNow();
// Comma-separated integers, as the benchmarks' list options take them.
std::vector<int> parseList(const char* text);
// The index-th device over every platform, with a context and an in-order queue.
bool openDevice(int index, Device* d);
// Uniform values in [-1, 1] from a fixed seed, so every run times the same input.
std::vector<float> randomValues(uint64_t count);
// One result line: the name in `width` columns, ms per pair, and the forward error when checked.
void printPeerRun(int width, const char* name, const PeerRun& r, bool checked);
double relativeL2(const std::vector<float>& result, const std::vector<double>& reference);

PeerRun runSpekt(const Device& d, const BenchSystem& s);
PeerRun runClfft(const Device& d, const BenchSystem& s);
PeerRun runFftw(const BenchSystem& s, int threads);

// Creation of a Spekt application for the system: compiled from source, and loaded from the
// image that the compiled one saved. Seconds each; negative when creation failed.
struct CreationTimes {
    double compiled = -1;
    double fromImage = -1;
    uint64_t imageBytes = 0;
};
CreationTimes timeSpektCreation(const Device& d, uint64_t n, uint64_t batch);

// Forward spectrum in double precision (FFTW, estimate plan), interleaved.
std::vector<double> fftwDoubleForward(const std::vector<float>& input, uint64_t n, uint64_t batch);
