// Built instead of bench_clfft.cpp when the configure step found no clFFT.
#include "bench_peer.h"

std::unique_ptr<Peer> makeClfftPeer(const BenchDevice&) { return nullptr; }
