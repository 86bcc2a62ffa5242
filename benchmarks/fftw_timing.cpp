// FFTW in single precision as the host peer: measured plans on the benchmark's threads, one
// warm-up pair, then the timed pairs.
#include "peer.h"

namespace {
// Planning time is not timed; this bounds each measured plan.
constexpr double kPlanSeconds = 20.0;
}  // namespace

void startFftwThreads(int threads) {
    fftwf_init_threads();
    fftwf_plan_with_nthreads(threads);
    fftwf_set_timelimit(kPlanSeconds);
}

PeerRun timeFftwPairs(fftwf_plan forward, fftwf_plan inverse, uint64_t pairs) {
    PeerRun run;
    fftwf_execute(forward);
    fftwf_execute(inverse);
    double start = secondsNow();
    for (uint64_t i = 0; i < pairs; i++) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
    }
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(pairs);
    run.ok = true;
    fftwf_destroy_plan(forward);
    if (inverse != forward) fftwf_destroy_plan(inverse);
    fftwf_cleanup_threads();
    return run;
}
