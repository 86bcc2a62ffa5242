// One FFT implementation timed on batched 1-D single-precision complex transforms in place:
// milliseconds per forward+inverse pair over a buffer of `batch` transforms of length n.
#pragma once

#include <CL/cl.h>
#include <fftw3.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "spekt/spekt.h"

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

// The options the peer benchmarks share: -d device, -e exponent (2^e values per system),
// -n log2 lengths, -p timed pairs, -threads t for FFTW; -t type and -c log2 lengths for the
// creation times only where a program asks for them.
struct PeerOptions {
    int device = 0;
    int exponent = 25;
    std::vector<int> lengths = {10, 14};
    std::vector<int> creation;
    uint64_t pairs = 5;
    uint64_t type = 0;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
};
enum PeerFlags : unsigned { kTypeFlag = 1, kCreationFlag = 2 };
bool parsePeerOptions(int argc, char** argv, unsigned extraFlags, PeerOptions* o);
// openDevice, saying on stderr when there is no such device, and the device's name.
bool openNamedDevice(int index, Device* d, std::string* name);
void closeDevice(Device* d);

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
// The same over real values; infinite when the sizes differ.
double relativeL2Reals(const std::vector<float>& result, const std::vector<double>& reference);

// Forward+inverse pairs of a Spekt application, then one clFinish.
bool timedPairs(TransformApp* app, cl_command_queue queue, uint64_t count);
// A Spekt application of the configuration (the device, context and one buffer of the values
// filled in here): one forward read back into `forward` when it is not null (left empty when
// the forward failed), one warm-up pair, then `pairs` timed pairs.
PeerRun runSpektConfig(const Device& d, TransformConfig c, const std::vector<float>& values, uint64_t pairs,
                       std::vector<float>* forward);
// FFTW's threads and planning time limit, before a program's measured plans.
void startFftwThreads(int threads);
// One warm-up pair of the plans (forward may equal inverse), then `pairs` timed ones; destroys
// the plans and ends FFTW's threads.
PeerRun timeFftwPairs(fftwf_plan forward, fftwf_plan inverse, uint64_t pairs);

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
