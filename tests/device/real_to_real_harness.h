// End-to-end harness of the cosine and sine transforms: a system of reals (every axis
// transformed with the same type), one in-place buffer of rows of N reals, and FFTW's r2r kinds
// in double precision as the reference, with FFTW's unnormalised conventions. The error bound
// is the shared one of device_harness.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_harness.h"

struct RealToRealSystem {
    DeviceSystem shape;
    uint64_t type;         // 1 to 4
    bool sine;             // sineTransformType instead of cosineTransformType
    uint64_t localMemory;  // bytes of local memory the plan may use; 0 keeps the device's
    int64_t twiddleTable;  // twiddleTableMode: 1 tables, -1 computed, 0 the default
    bool forwardOnly;      // only the forward plan (one compilation per kernel)
};

std::string describe(const RealToRealSystem& s);

struct RealToRealErrors {
    ResultCode created = 0;
    ResultCode dispatched = 0;
    double forward = 0;    // against FFTW's kind of the type
    double inverse = 0;    // the inverse dispatch against FFTW's inverse kind (types II and III swap)
    double roundTrip = 0;  // inverse(forward(x)) against the product of FFTW's logical lengths times x
    uint64_t uploads[4] = {0, 0, 0, 0};  // kernels per axis of the forward plan
    bool bluestein[4] = {false, false, false, false};  // the axis takes Bluestein's padding
    bool packed = false;                 // axis 0 packs two sequences in one complex sequence
};

// FFTW's unnormalised r2r of the rows of reals, every axis with the kind of the type (the
// inverse kind with `inverse`).
std::vector<double> fftwRealToReal(const RealToRealSystem& s, const std::vector<double>& x, bool inverse);

// Creates the application (after `tweak`, when given) and runs forward, inverse (unless
// forwardOnly) and the round trip on random reals.
RealToRealErrors runRealToRealRound(const RealToRealSystem& s, const ConfigTweak& tweak = nullptr);

// Inside a GoogleTest body: creation and dispatches succeeded and every error measured is within
// the shared bound.
void expectRealToRealWithinBound(const RealToRealSystem& s, const RealToRealErrors& e);

// The largest error / bound met per type (1 to 4), sine flag and stored precision in this
// process, printed at the end of the run.
void noteRealToRealRatio(const RealToRealSystem& s, double ratio);
