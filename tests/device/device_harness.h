// End-to-end harness for the device tests: a system (lengths, batch, precision), its buffers on
// the test device, an application built from a TransformConfig, and the FFTW reference in double
// precision to compare against.
#pragma once

#include <CL/cl.h>

#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/error_bound.h"
#include "core/device_facts.h"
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
    uint64_t uploads[4] = {0, 0, 0, 0};  // kernels per axis of the forward plan
    uint32_t algorithms = 0;             // kUses* bits of the created application
    int64_t laneVectors = 0;             // lanes of the first kernel of axis 0 (0: usual stages)
    int64_t sequenceInLanes = 0;         // the same kernel's positions per vector, one sequence per item
    int64_t sequencesAcrossLanes = 0;    // the same kernel's neighbouring sequences as vector lanes
    uint64_t affineStrided = 0;          // kernels of axis 0 with neighbouring sequences as the items
    uint64_t splitLanes = 0;             // kernels of axis 0 with neighbouring sequences as vector lanes
    uint64_t firstGroupTransforms = 0;   // transforms per work-group of the first kernel of axis 0
};

// How the planner computes the axes of an application (bits of RoundErrors::algorithms; none
// set means radix stages only).
constexpr uint32_t kUsesRaderFft = 1;
constexpr uint32_t kUsesRaderMultiply = 2;
constexpr uint32_t kUsesBluestein = 4;
uint32_t algorithmsOf(const TransformApp& app);
// Writes `x`, runs the dispatches in `directions` one after the other and returns the buffer's
// bytes after each, one after the other (empty when a dispatch fails).
std::vector<uint8_t> bytesAfterDispatches(TransformApp* app, DeviceBuffer* buffer, cl_command_queue queue,
                                          const std::vector<Complex>& x, std::initializer_list<int> directions);

// Forward then inverse of random data of `count` elements through a created application with
// normalizeInverse: the relative L2 distance of the result from the data (infinite when a dispatch
// fails).
double roundTripError(TransformApp* app, DeviceBuffer* buffer, cl_command_queue queue, uint64_t count,
                      uint32_t seed);

using ConfigTweak = std::function<void(TransformConfig&)>;
// Runs forward on random data and inverse on the reference spectrum; the inverse is compared with
// the unnormalised FFTW result, divided by the length when `normalizeInverse` is set. With
// `facts` the application is planned for that device (see deviceFactsAs) instead of the test
// device's own facts.
RoundErrors runRound(const DeviceSystem& s, const ConfigTweak& tweak = nullptr,
                     const spekt::internal::DeviceFacts* facts = nullptr);

// Expects a round that was created and dispatched, with both directions within the bound.
void expectRoundWithinBound(const DeviceSystem& s, const RoundErrors& e);


// The test device's facts with another vendor id, local memory size and work-group limit (0
// keeps the device's), so that a plan follows that vendor's rules while its kernels run here.
spekt::internal::DeviceFacts deviceFactsAs(uint64_t vendorId, uint64_t localMemory, uint64_t maxGroup = 0);

// Creates the system once with computed twiddles and once with twiddle tables; expects creation,
// dispatch and both directions of each within the bound.
void expectBothTwiddleModesMatchFftw(const DeviceSystem& s);
