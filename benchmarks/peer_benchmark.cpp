// spekt_peer_benchmark: milliseconds per forward+inverse pair of batched 1-D single-precision
// complex transforms (n * batch = 2^e elements, in place) for Spekt, clFFT and FFTW in one run,
// the relative L2 error of one forward against FFTW in double precision, and the creation time of
// a Spekt application compiled and loaded from its image.
//
//   build/spekt_peer_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                              [-p pairs] [-c log2 lengths for creation times] [-threads t]
//
// The PoCL kernel cache is switched off (unless POCL_KERNEL_CACHE is set), so creation times
// include compilation.
#include <CL/cl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peer.h"

namespace {

void printRun(const char* name, const PeerRun& r) {
    if (r.ok)
        printf("  %-6s %10.3f ms/pair  forward error %.2e\n", name, r.msPerPair, r.forwardError);
    else
        printf("  %-6s failed: %s\n", name, r.failure);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("POCL_KERNEL_CACHE", "0", 0);
    PeerOptions o;
    o.exponent = 27;
    o.lengths = {10, 14, 17, 20, 24, 27};
    o.creation = {20, 27};
    if (!parsePeerOptions(argc, argv, kCreationFlag, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14,...] [-p pairs] [-c 20,27] [-threads t]\n",
                argv[0]);
        return 1;
    }
    Device d;
    std::string name;
    if (!openNamedDevice(o.device, &d, &name)) return 1;
    uint64_t elements = uint64_t(1) << o.exponent;
    printf("device: %s; 2^%d single-precision complex elements per system; %llu timed pairs; FFTW %d threads\n",
           name.c_str(), o.exponent, static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> input = randomValues(elements * 2);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = elements / n > 0 ? elements / n : 1;
        std::vector<float> used(input.begin(), input.begin() + static_cast<long>(n * batch * 2));
        std::vector<double> reference = fftwDoubleForward(used, n, batch);
        BenchSystem s{n, batch, o.pairs, &used, &reference};
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        printRun("Spekt", runSpekt(d, s));
        printRun("clFFT", runClfft(d, s));
        printRun("FFTW", runFftw(s, o.threads));
        fflush(stdout);
    }
    for (int lg : o.creation) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = elements / n > 0 ? elements / n : 1;
        CreationTimes t = timeSpektCreation(d, n, batch);
        printf("creation N = 2^%d batch %llu: compiled %.3f s, from image %.3f s (image %llu bytes)\n", lg,
               static_cast<unsigned long long>(batch), t.compiled, t.fromImage,
               static_cast<unsigned long long>(t.imageBytes));
    }
    closeDevice(&d);
    return 0;
}
