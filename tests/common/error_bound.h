// The one accuracy rule for every test that compares a transform, or a piece of one, with a
// reference: the relative L2 error may be at most
//     kErrorFactor * eps * sqrt(max(1, log2 N))
// with eps the machine epsilon of the precision the result is stored in and N the number of
// points transformed together. Rounding errors of an FFT on random data grow like
// eps * sqrt(log2 N) in the L2 norm (each of the log2 N stages adds independent errors of a few
// eps), so one factor fits every length, and a precision's own eps keeps a double transform
// from hiding behind a single-precision threshold. Double compute with single storage is
// bounded by the single rounding of the stored values. Double-double takes 2^-104 (its 106-bit
// significand less the two bits its additions and products lose).
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

enum class StoredPrecision { Half, Single, Double, DoubleDouble };

// Seen on PoCL, in units of eps * sqrt(max(1, log2 N)): whole transforms and single generated
// kernels at most 0.85 (twiddles computed in single precision; 0.6 with twiddle tables), single
// butterflies at most 1.3 (radix 3 with a twiddle computed in single precision), so the factor
// leaves more than twice the largest error seen.
constexpr double kErrorFactor = 3.0;

double machineEpsilon(StoredPrecision precision);

// Largest accepted relative L2 error of a transform of `points` elements (a butterfly: its radix).
double transformErrorBound(StoredPrecision precision, uint64_t points);

// ||a - b|| / ||b||, summed in long double; ||a - b|| when b is zero. Vectors of different
// lengths (a missing or short result) give infinity, which no bound accepts.
template <class Real>
double relativeL2(const std::vector<std::complex<Real>>& a, const std::vector<std::complex<Real>>& b) {
    if (a.size() != b.size()) return INFINITY;
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size(); i++) {
        diff += std::norm(std::complex<long double>(a[i]) - std::complex<long double>(b[i]));
        norm += std::norm(std::complex<long double>(b[i]));
    }
    return static_cast<double>(norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff));
}
