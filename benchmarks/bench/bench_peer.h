// One library timed by spekt_bench: created for one system (batched 1-D complex transforms in
// place, single or double precision), then asked for forward+inverse pairs and for one forward
// of given data. The harness times the calls; a peer only does the work.
#pragma once

#include <CL/cl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BenchDevice {
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_uint computeUnits = 1;
};

struct BenchSystem {
    uint64_t n = 0;
    uint64_t batch = 0;
    bool isDouble = false;
    const std::vector<double>* input = nullptr;  // interleaved complex, n * batch values
    uint64_t bytes() const { return n * batch * 2 * (isDouble ? sizeof(double) : sizeof(float)); }
};

class Peer {
public:
    virtual ~Peer() = default;
    virtual const char* name() const = 0;
    // Plans for the system and fills its buffer with the input; false with *failure set.
    virtual bool create(const BenchSystem& s, std::string* failure) = 0;
    // `count` forward+inverse pairs back to back, then one wait.
    virtual bool pairs(uint64_t count) = 0;
    // One forward of the system's input, read back as double.
    virtual bool forwardOfInput(std::vector<double>* out) = 0;
};

std::unique_ptr<Peer> makeSpektPeer(const BenchDevice& d);
std::unique_ptr<Peer> makeFftwPeer(int threads, double planSeconds);
// Null when the program was built without clFFT.
std::unique_ptr<Peer> makeClfftPeer(const BenchDevice& d);

// Host copies between the harness's double values and a peer's storage precision.
std::vector<unsigned char> storedBytes(const std::vector<double>& values, bool isDouble);
std::vector<double> valuesOf(const std::vector<unsigned char>& bytes, bool isDouble);
