// One system measured for every peer, interleaved: each peer is created (timed cold) and runs
// its first pair, then the peers take turns batch by batch, so that a change in the machine's
// load falls on all of them alike.
#pragma once

#include <memory>
#include <vector>

#include "bench_peer.h"
#include "bench_results.h"

struct BenchMethod {
    int batches = 7;
    int pairsPerBatch = 5;
};

SystemResult measureSystem(const std::vector<std::unique_ptr<Peer>>& peers, const BenchSystem& s,
                           const BenchMethod& method);
