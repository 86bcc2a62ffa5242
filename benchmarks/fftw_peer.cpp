// FFTW in single precision on the host, all cores, as a peer: the same data, in place, batched.
#include <fftw3.h>

#include <vector>

#include "peer.h"

PeerRun runFftw(const BenchSystem& s, int threads) {
    PeerRun run;
    // Planning overwrites the array, so the data is copied in afterwards.
    startFftwThreads(threads);
    std::vector<float> data(s.input->size());
    int length = static_cast<int>(s.n);
    int batch = static_cast<int>(s.batch);
    fftwf_complex* p = reinterpret_cast<fftwf_complex*>(data.data());
    fftwf_plan forward = fftwf_plan_many_dft(1, &length, batch, p, nullptr, 1, length, p, nullptr, 1, length,
                                             FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_many_dft(1, &length, batch, p, nullptr, 1, length, p, nullptr, 1, length,
                                             FFTW_BACKWARD, FFTW_MEASURE);
    if (forward == nullptr || inverse == nullptr) return run.failure = "plan", run;
    data = *s.input;
    fftwf_execute(forward);
    if (s.reference != nullptr) run.forwardError = relativeL2(data, *s.reference);
    fftwf_execute(inverse);
    double start = secondsNow();
    for (uint64_t i = 0; i < s.pairs; i++) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
    }
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(s.pairs);
    run.ok = true;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_cleanup_threads();
    return run;
}
