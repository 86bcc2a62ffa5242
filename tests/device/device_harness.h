// End-to-end harness for the device tests: a system (lengths, batch, precision), its buffers on
// the test device, an application built from a TransformConfig, and the FFTW reference in double
// precision to compare against.
#pragma once

#include <CL/cl.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error_bound.h"
#include "spekt/spekt.h"

using Complex = std::complex<double>;

// Half keeps half-precision values in memory and computes in single precision.
enum class Storage { Single, Double, DoubleCompute, Half };

struct DeviceSystem {
    uint64_t dims;
    uint64_t lengths[4];
    uint64_t batch;
    Storage storage;
};

// Elements of one batch entry and of the whole system.
uint64_t systemPoints(const DeviceSystem& s);
uint64_t systemElements(const DeviceSystem& s);
// Bytes of one complex element in memory.
uint64_t storedComplexBytes(Storage storage);
std::string describe(const DeviceSystem& s);

// Deterministic pseudo-random complex values in [-1, 1), exactly representable in single precision.
std::vector<Complex> randomSignal(uint64_t count, uint32_t seed);

// IEEE half bits of a float (rounded to nearest even, as vstore_half does) and the value of half bits.
uint16_t halfBits(float f);
float halfValue(uint16_t h);

// The values as the storage keeps them (half rounds to 11 significant bits; the others keep
// what randomSignal gives exactly, and round a spectrum to their precision).
std::vector<Complex> roundedToStorage(const std::vector<Complex>& values, Storage storage);

// Reference transform with FFTW (double precision, unnormalised) over the axes that are not
// omitted; direction -1 forward, 1 inverse.
std::vector<Complex> fftwReference(const DeviceSystem& s, const std::vector<Complex>& in, int direction,
                                   const uint64_t omit[4] = nullptr);

// The precision a storage kind keeps in memory: double compute stores single values, half
// storage half values.
StoredPrecision storedPrecision(Storage storage);
// The shared bound (common/error_bound.h) for the system's stored precision and points.
double transformErrorBound(const DeviceSystem& s);

// The largest relative error each storage met in this process (for the run summary).
void noteError(Storage storage, double error);
double largestNotedError(Storage storage);

// A device buffer with host conversion between Complex and the stored precision.
struct DeviceBuffer {
    cl_mem mem = nullptr;
    uint64_t bytes = 0;
    Storage storage = Storage::Single;
    ~DeviceBuffer();
    bool create(cl_context context, uint64_t bytes, Storage storage);
    // Writes / reads `values` starting `offsetBytes` into the buffer.
    bool write(cl_command_queue queue, const std::vector<Complex>& values, uint64_t offsetBytes = 0);
    std::vector<Complex> read(cl_command_queue queue, uint64_t count, uint64_t offsetBytes = 0);
    // Fills every byte with the sentinel pattern.
    bool fill(cl_command_queue queue, uint8_t pattern);
    std::vector<uint8_t> readBytes(cl_command_queue queue);
};

// A TransformConfig for the system on the test device, with `buffer` as the main buffer.
TransformConfig baseConfig(const DeviceSystem& s, cl_device_id* device, cl_context* context, DeviceBuffer* buffer);

// Forward and inverse relative errors of one in-place round through the library, against FFTW.
struct RoundErrors {
    ResultCode created = 0;
    ResultCode dispatched = 0;
    double forward = 0;
    double inverse = 0;
};
// Runs forward on random data and inverse on the reference spectrum; the inverse is compared with
// the unnormalised FFTW result, divided by the length when `normalizeInverse` is set.
RoundErrors runRound(const DeviceSystem& s, void (*tweak)(TransformConfig&) = nullptr);
