// spekt_real_benchmark: milliseconds per forward+inverse pair of batched 1-D single-precision
// real-to-complex and complex-to-real transforms (n * batch = 2^e real samples, in place with
// rows of 2 (n/2 + 1) reals), beside Spekt's complex transform of the same element count (2^e
// complex values) and FFTW's r2c/c2r on the host, with the relative L2 error of one real forward
// against FFTW in double precision.
//
//   build/spekt_real_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                              [-p pairs] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peer.h"

namespace {

// The reals in rows of 2 (n/2 + 1), as the in-place real transform keeps them.
std::vector<float> paddedRows(const std::vector<float>& reals, uint64_t n, uint64_t batch) {
    uint64_t row = 2 * (n / 2 + 1);
    std::vector<float> padded(row * batch, 0.0f);
    for (uint64_t b = 0; b < batch; b++) memcpy(&padded[b * row], &reals[b * n], n * sizeof(float));
    return padded;
}

// FFTW's double-precision r2c of the reals, interleaved, rows of n/2 + 1.
std::vector<double> realReference(const std::vector<float>& reals, uint64_t n, uint64_t batch) {
    std::vector<double> in(reals.begin(), reals.end());
    std::vector<double> out(2 * (n / 2 + 1) * batch);
    int length = static_cast<int>(n);
    int half = static_cast<int>(n / 2 + 1);
    fftw_plan plan = fftw_plan_many_dft_r2c(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                            reinterpret_cast<fftw_complex*>(out.data()), nullptr, 1, half,
                                            FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

PeerRun runSpektReal(const Device& d, uint64_t n, uint64_t batch, uint64_t pairs, const std::vector<float>& reals) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.realToComplex = 1;
    std::vector<float> forward;
    PeerRun run = runSpektConfig(d, c, paddedRows(reals, n, batch), pairs, &forward);
    if (!forward.empty()) run.forwardError = relativeL2(forward, realReference(reals, n, batch));
    return run;
}

PeerRun runFftwReal(uint64_t n, uint64_t batch, uint64_t pairs, const std::vector<float>& reals, int threads) {
    startFftwThreads(threads);
    std::vector<float> data = paddedRows(reals, n, batch);
    int length = static_cast<int>(n);
    int row = static_cast<int>(2 * (n / 2 + 1));
    fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(data.data());
    fftwf_plan forward = fftwf_plan_many_dft_r2c(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, row,
                                                 spectrum, nullptr, 1, row / 2, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_many_dft_c2r(1, &length, static_cast<int>(batch), spectrum, nullptr, 1, row / 2,
                                                 data.data(), nullptr, 1, row, FFTW_MEASURE);
    if (forward == nullptr || inverse == nullptr) {
        PeerRun run;
        return run.failure = "plan", run;
    }
    // Planning overwrote the data; copied back into the same array the plans hold.
    std::vector<float> padded = paddedRows(reals, n, batch);
    std::copy(padded.begin(), padded.end(), data.begin());
    return timeFftwPairs(forward, inverse, pairs);
}

}  // namespace

int main(int argc, char** argv) {
    PeerOptions o;
    o.exponent = 26;
    o.lengths = {10, 14, 20};
    if (!parsePeerOptions(argc, argv, 0, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14,20] [-p pairs] [-threads t]\n", argv[0]);
        return 1;
    }
    Device d;
    std::string name;
    if (!openNamedDevice(o.device, &d, &name)) return 1;
    uint64_t samples = uint64_t(1) << o.exponent;
    printf("device: %s; 2^%d single-precision real samples per system; %llu timed pairs; FFTW %d threads\n",
           name.c_str(), o.exponent, static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> reals = randomValues(samples);
    std::vector<float> complexValues = randomValues(2 * samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        PeerRun real = runSpektReal(d, n, batch, o.pairs, reals);
        printPeerRun(14, "Spekt real", real, true);
        BenchSystem complexSystem{n, batch, o.pairs, &complexValues, nullptr};
        PeerRun complex = runSpekt(d, complexSystem);
        printPeerRun(14, "Spekt complex", complex, false);
        if (real.ok && complex.ok) printf("  real / complex %.2f\n", real.msPerPair / complex.msPerPair);
        printPeerRun(14, "FFTW r2c/c2r", runFftwReal(n, batch, o.pairs, reals, o.threads), false);
        fflush(stdout);
    }
    closeDevice(&d);
    return 0;
}
