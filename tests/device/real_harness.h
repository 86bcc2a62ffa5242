// End-to-end harness of the real-to-complex device tests: a real system on axis 0 (other axes
// complex), its buffers in one of the real layouts, and FFTW's r2c and c2r in double precision
// as the reference. The error bound is the shared one of device_harness.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_harness.h"

// InPlace: one buffer, every real row padded to 2 (N/2 + 1) reals, the spectrum in place.
// OutOfPlace: the reals in inputBuffer (rows of N), the spectrum in buffer (rows of N/2 + 1);
// the inverse writes its reals back into inputBuffer (inverseToInputBuffer).
// SeparateInput: each direction reads inputBuffer (rows of N reals, or of N complex values)
// and writes buffer. SeparateOutput: each direction reads buffer and writes outputBuffer (rows of
// N complex values, or of N reals). SeparateBoth: from inputBuffer to outputBuffer.
enum class RealLayout { InPlace, OutOfPlace, SeparateInput, SeparateOutput, SeparateBoth };

// A zero region [start, end) of one axis (none when start = end): in the reals (zeroPadMode 0:
// read as zeros by the forward transform, left alone by the inverse one) or in the spectrum
// (zeroPadMode 1: left alone by the forward transform, read as zeros by the inverse one).
struct ZeroRegion {
    uint64_t start, end;
    bool inSpectrum;
    uint64_t axis;
};

struct RealSystem {
    DeviceSystem shape;       // lengths (axis 0 real), batch, storage
    RealLayout layout;
    uint64_t localMemory;     // bytes of local memory the plan may use; 0 keeps the device's
    ZeroRegion zero = {0, 0, false, 0};
};

std::string describe(const RealSystem& s);

// Spectrum values of one batch entry and of the whole system (axis 0 shortened to N/2 + 1).
uint64_t spectrumElements(const RealSystem& s);
uint64_t realElements(const RealSystem& s);

// FFTW's unnormalised r2c of the packed reals (rows of N) and c2r of the packed spectrum (rows of
// N/2 + 1), over every axis, batch by batch.
std::vector<Complex> fftwRealForward(const RealSystem& s, const std::vector<double>& reals);
std::vector<double> fftwRealInverse(const RealSystem& s, const std::vector<Complex>& spectrum);

// Deterministic reals in [-1, 1), exactly representable in single precision.
std::vector<double> randomReals(uint64_t count, uint32_t seed);

double relativeL2(const std::vector<double>& a, const std::vector<double>& b);

// Reals to and from a whole buffer in the storage's precision (blocking).
bool writeScalars(cl_command_queue queue, cl_mem mem, const std::vector<double>& v, Storage storage);
std::vector<double> readScalars(cl_command_queue queue, cl_mem mem, uint64_t count, Storage storage);

// How the plan computes the real step on axis 0 (read from the forward plan).
enum class RealMethod { InKernel, InKernelPacked, ExtraKernel };

struct RealRoundErrors {
    ResultCode created = 0;
    RealMethod method = RealMethod::InKernel;
    ResultCode dispatched = 0;
    double forward = 0;    // r2c against FFTW
    double inverse = 0;    // c2r of FFTW's spectrum against FFTW
    double roundTrip = 0;  // c2r(r2c(x)) against N x, N the product of the lengths
};

// Creates the application (after `tweak`, when given), runs the forward transform on random
// reals, the inverse on FFTW's spectrum of them, and both in a row, each compared as above.
RealRoundErrors runRealRound(const RealSystem& s, void (*tweak)(TransformConfig&) = nullptr);

// The application image of the system's application (saveImage), empty when creation fails.
std::vector<uint8_t> realApplicationImage(const RealSystem& s);

// Inside a GoogleTest body: the creation and the dispatches succeeded and all three errors are
// within the shared bound.
void expectRealRoundWithinBound(const RealSystem& s, const RealRoundErrors& e);

// Inside a GoogleTest body: the system matches FFTW as above, or, when this build refuses it
// (code 9), the 1-D complex transform of `complexLength` with the same local memory is refused as
// well: a real transform is refused only where the complex transform that computes it is.
void expectRealRoundUnlessComplexRefused(const RealSystem& s, uint64_t complexLength);
