// The lane form of a one-kernel complex transform of a power-of-two length
// (planner: laneVectors). Each work-item runs `lanes` consecutive butterflies
// of a stage at once, one per vector lane, with real and imaginary parts in
// separate vectors and in separate shared arrays without padding: where the
// lanes touch consecutive addresses, every load and store is one vector
// access, and the butterfly arithmetic is written once on vectors. Stages
// whose sub-transforms are shorter than the lanes store through a lane
// permutation of their outputs (their block of outputs is still contiguous).
#pragma once

#include <string>

#include "core/kernel_gen_state.h"
#include "kernels/lane_vector_ops.h"

namespace spekt::internal {


// Read, every stage and write of the kernel.
void emitLaneVectorTransform(KernelGenState* st);

// In-place DFT of `radix` (2 to 16, a power of two) lane registers named
// x[0..radix-1]; on return x[q] names the register that holds output q.
void emitLaneDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
                 const std::string& tw);

// Radices the mixed DFT takes: at most kMaxLaneMixedRadix, prime factors
// at most kMaxLanePrime (a prime's sums grow with its square).
constexpr int64_t kMaxLaneMixedRadix = 16;
constexpr int64_t kMaxLanePrime = 13;
bool laneMixedRadixCovered(int64_t radix);

// The same contract as emitLaneDft for any covered radix.
void emitLaneDftMixed(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
                      const std::string& tw);

}  // namespace spekt::internal
