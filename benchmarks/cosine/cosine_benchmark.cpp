// spekt_cosine_benchmark: milliseconds per forward+inverse pair of batched 1-D single-precision
// cosine transforms of type II (forward REDFT10, inverse REDFT01; n * batch = 2^e reals in
// place), beside FFTW's REDFT10 + REDFT01 on the host, with the relative L2 error of one forward
// against FFTW in double precision.
//
//   build/spekt_cosine_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                                [-p pairs] [-t type] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "peer.h"

namespace {

// FFTW's kind of the forward and of the inverse of a type.
fftw_r2r_kind forwardKind(uint64_t type) {
    static const fftw_r2r_kind kKinds[] = {FFTW_REDFT00, FFTW_REDFT10, FFTW_REDFT01, FFTW_REDFT11};
    return kKinds[type - 1];
}
fftw_r2r_kind inverseKind(uint64_t type) { return forwardKind(type == 2 ? 3 : type == 3 ? 2 : type); }

std::vector<double> reference(const std::vector<float>& reals, uint64_t n, uint64_t batch, uint64_t type) {
    std::vector<double> in(reals.begin(), reals.end()), out(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = forwardKind(type);
    fftw_plan plan = fftw_plan_many_r2r(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                        out.data(), nullptr, 1, length, &kind, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

PeerRun runSpektCosine(const Device& d, uint64_t n, uint64_t batch, const PeerOptions& o,
                       const std::vector<float>& reals) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.cosineTransformType = o.type;
    std::vector<float> forward;
    PeerRun run = runSpektConfig(d, c, reals, o.pairs, &forward);
    if (!forward.empty()) run.forwardError = relativeL2Reals(forward, reference(reals, n, batch, o.type));
    return run;
}

PeerRun runFftwCosine(uint64_t n, uint64_t batch, const PeerOptions& o, const std::vector<float>& reals) {
    startFftwThreads(o.threads);
    std::vector<float> data(reals);
    int length = static_cast<int>(n);
    fftwf_r2r_kind forward = static_cast<fftwf_r2r_kind>(forwardKind(o.type));
    fftwf_r2r_kind inverse = static_cast<fftwf_r2r_kind>(inverseKind(o.type));
    fftwf_plan f = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                       data.data(), nullptr, 1, length, &forward, FFTW_MEASURE);
    fftwf_plan i = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                       data.data(), nullptr, 1, length, &inverse, FFTW_MEASURE);
    if (f == nullptr || i == nullptr) {
        PeerRun run;
        return run.failure = "plan", run;
    }
    // Planning overwrote the data.
    std::copy(reals.begin(), reals.end(), data.begin());
    return timeFftwPairs(f, i, o.pairs);
}

}  // namespace

int main(int argc, char** argv) {
    PeerOptions o;
    o.pairs = 10;
    o.type = 2;
    if (!parsePeerOptions(argc, argv, kTypeFlag, &o) || o.type < 1 || o.type > 4) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14] [-p pairs] [-t type] [-threads t]\n",
                argv[0]);
        return 1;
    }
    Device d;
    std::string name;
    if (!openNamedDevice(o.device, &d, &name)) return 1;
    uint64_t samples = uint64_t(1) << o.exponent;
    printf("device: %s; cosine type %llu; 2^%d single-precision reals per system; %llu timed pairs; FFTW %d "
           "threads\n",
           name.c_str(), static_cast<unsigned long long>(o.type), o.exponent,
           static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> reals = randomValues(samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        printPeerRun(18, "Spekt cosine", runSpektCosine(d, n, batch, o, reals), true);
        printPeerRun(18, "FFTW r2r", runFftwCosine(n, batch, o, reals), false);
        fflush(stdout);
    }
    closeDevice(&d);
    return 0;
}
