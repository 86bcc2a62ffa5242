// spekt_cosine_four_benchmark: milliseconds per forward+inverse pair of batched 1-D
// single-precision cosine and sine transforms of type IV (n * batch = 2^e reals, in place),
// beside FFTW's REDFT11 and RODFT11 (each its own inverse) on the host in the same run, with the
// relative L2 error of one Spekt forward against FFTW in double precision.
//
//   build/spekt_cosine_four_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                                     [-p pairs] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "peer.h"

namespace {

fftw_r2r_kind kindOf(bool sine) { return sine ? FFTW_RODFT11 : FFTW_REDFT11; }

// FFTW's double-precision transform of the rows.
std::vector<double> reference(const std::vector<float>& reals, uint64_t n, uint64_t batch, bool sine) {
    std::vector<double> in(reals.begin(), reals.end()), out(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = kindOf(sine);
    fftw_plan plan = fftw_plan_many_r2r(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                        out.data(), nullptr, 1, length, &kind, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

PeerRun runSpekt(const Device& d, uint64_t n, uint64_t batch, uint64_t pairs, bool sine,
                 const std::vector<float>& reals) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    if (sine) c.sineTransformType = 4;
    else c.cosineTransformType = 4;
    std::vector<float> forward;
    PeerRun run = runSpektConfig(d, c, reals, pairs, &forward);
    if (!forward.empty()) run.forwardError = relativeL2Reals(forward, reference(reals, n, batch, sine));
    return run;
}

// Type IV is its own inverse, so one plan runs both halves of a pair.
PeerRun runFftw(uint64_t n, uint64_t batch, uint64_t pairs, bool sine, const std::vector<float>& reals,
                int threads) {
    startFftwThreads(threads);
    std::vector<float> data(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = kindOf(sine);
    fftwf_plan plan = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                          data.data(), nullptr, 1, length, &kind, FFTW_MEASURE);
    if (plan == nullptr) {
        PeerRun run;
        return run.failure = "plan", run;
    }
    // Planning overwrote the data; copied in after it.
    std::copy(reals.begin(), reals.end(), data.begin());
    return timeFftwPairs(plan, plan, pairs);
}

}  // namespace

int main(int argc, char** argv) {
    PeerOptions o;
    if (!parsePeerOptions(argc, argv, 0, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14] [-p pairs] [-threads t]\n", argv[0]);
        return 1;
    }
    Device d;
    std::string name;
    if (!openNamedDevice(o.device, &d, &name)) return 1;
    uint64_t samples = uint64_t(1) << o.exponent;
    printf("device: %s; 2^%d single-precision reals per system; %llu timed pairs; FFTW %d threads\n", name.c_str(),
           o.exponent, static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> reals = randomValues(samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        std::vector<float> rows(reals.begin(), reals.begin() + static_cast<long>(n * batch));
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        printPeerRun(16, "Spekt DCT-IV", runSpekt(d, n, batch, o.pairs, false, rows), true);
        printPeerRun(16, "FFTW REDFT11", runFftw(n, batch, o.pairs, false, rows, o.threads), false);
        printPeerRun(16, "Spekt DST-IV", runSpekt(d, n, batch, o.pairs, true, rows), true);
        printPeerRun(16, "FFTW RODFT11", runFftw(n, batch, o.pairs, true, rows, o.threads), false);
        fflush(stdout);
    }
    closeDevice(&d);
    return 0;
}
