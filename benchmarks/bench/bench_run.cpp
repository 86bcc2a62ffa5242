/*
 * Times a set of peers on one system and then checks their accuracy. Each peer is created and runs
 * one pair, the surviving peers take turns through the batches, and only afterwards is the FFTW
 * reference computed and compared with one forward from each. A peer's ok flag carries its state
 * between these stages: once false, the peer is skipped and its failure names the stage that
 * stopped it.
 */
#include "bench_run.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

double secondsNow() {
    using Clock = std::chrono::steady_clock;
    // A steady clock is not moved by changes to the system time. Only differences between two
    // readings mean anything.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The forward spectrum in double precision (FFTW, estimate plan), interleaved.
std::vector<double> referenceForward(const BenchSystem& s) {
    // The transform runs in place, so it works on a copy; the peers share the input.
    std::vector<double> data = *s.input;
    int n = static_cast<int>(s.n);
    auto* p = reinterpret_cast<fftw_complex*>(data.data());
    // An estimate plan leaves the array untouched while planning, so the data can already be in
    // it.
    fftw_plan plan = fftw_plan_many_dft(1, &n, static_cast<int>(s.batch), p, nullptr, 1, n, p, nullptr, 1, n,
                                        FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return data;
}

double relativeL2(const std::vector<double>& a, const std::vector<double>& b) {
    // A wrong length counts as infinite error. Otherwise b is the reference: a = {3, 4.5} against
    // b = {3, 4} gives sqrt(0.25 / 25) = 0.1. If b is all zero, the absolute difference is
    // returned.
    if (a.size() != b.size()) return INFINITY;
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size(); i++) {
        long double d = static_cast<long double>(a[i]) - b[i];
        diff += d * d;
        norm += static_cast<long double>(b[i]) * b[i];
    }
    return static_cast<double>(norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff));
}

// Sorts its own copy and needs at least one value. An even count averages the middle two: 1, 2, 3,
// 10 gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

bool createAndFirstPair(Peer* peer, const BenchSystem& s, PeerResult* r) {
    double start = secondsNow();
    if (!peer->create(s, &r->failure)) return false;
    r->createSeconds = secondsNow() - start;
    start = secondsNow();
    if (!peer->pairs(1)) return r->failure = "first pair", false;
    r->firstPairMs = (secondsNow() - start) * 1e3;
    return true;
}

}  // namespace

SystemResult measureSystem(const std::vector<std::unique_ptr<Peer>>& peers, const BenchSystem& s,
                           const BenchMethod& method) {
    SystemResult result{s.n, s.batch, s.bytes(), s.isDouble, {}};
    result.peers.resize(peers.size());
    std::vector<std::vector<double>> perPair(peers.size());
    for (size_t i = 0; i < peers.size(); i++) {
        result.peers[i].library = peers[i]->name();
        result.peers[i].ok = createAndFirstPair(peers[i].get(), s, &result.peers[i]);
    }
    // Batches form the outer loop, so the peers alternate instead of each running its batches in
    // one stretch.
    for (int b = 0; b < method.batches; b++)
        for (size_t i = 0; i < peers.size(); i++) {
            PeerResult& r = result.peers[i];
            if (!r.ok) continue;
            double start = secondsNow();
            r.ok = peers[i]->pairs(static_cast<uint64_t>(method.pairsPerBatch));
            if (!r.ok) r.failure = "pairs";
            // A failed batch also leaves a time here, but it is never used, because the median is
            // taken only for peers that are still ok.
            perPair[i].push_back((secondsNow() - start) * 1e3 / method.pairsPerBatch);
        }
    std::vector<double> reference = referenceForward(s);
    for (size_t i = 0; i < peers.size(); i++) {
        PeerResult& r = result.peers[i];
        if (!r.ok) continue;
        r.medianPairMs = median(perPair[i]);
        std::vector<double> out;
        r.ok = peers[i]->forwardOfInput(&out);
        if (!r.ok) r.failure = "forward";
        r.error = r.ok ? relativeL2(out, reference) : 0;
    }
    return result;
}
