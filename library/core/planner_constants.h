// Named knobs of the planner. Every threshold the axis planner, the
// per-upload decomposition and the per-kernel setup compare against lives
// here, so that a tuning change is one edit and a test can name the value.
#pragma once

#include <cstdint>

#include "core/vendor_ids.h"

namespace spekt::internal {


namespace planner {

// Bytes of one complex element in shared memory, by compute precision.
constexpr uint64_t kComplexBytesSingle = 8;
constexpr uint64_t kComplexBytesDouble = 16;
constexpr uint64_t kComplexBytesDoubleDouble = 32;

// Largest number of kernels (uploads) one axis may be split into.
constexpr uint64_t kMaxUploads = 3;

// A convolution kernel keeps every component's transformed sequence (again
// in temp_copy with several kernels) in private memory across barriers.
// PoCL's CPU device keeps such values on its worker thread's stack, which
// overflowed at 98304 complex values per work group and held 65536: a
// convolution kernel's groups stay within kConvolutionGroupElements, and a
// convolution or kernel application plans its axes with room for no more
// than that over kConvolutionPlannedComponents components per kernel. (Both
// kinds of application plan alike, so the kernel spectra keep the
// convolution's element order on split axes.)
constexpr uint64_t kConvolutionGroupElements = 65536;
constexpr uint64_t kConvolutionPlannedComponents = 4;

// Under the private bound of a work-group the planner halves a kernel's
// budget down to this many complex elements at the least.
constexpr uint64_t kPrivateBoundSmallestBudget = 64;

// Radix range: the butterflies exist for 2..16 and 32. Index arrays of
// radices have this many entries (indices 0..32).
constexpr int kRadixSlots = 33;  // same as kRadixTableSize of the generator record
constexpr int kLargestRadix = 32;
constexpr int kLargestSmallRadix = 16;

// Rader by FFT is split into several kernels when the remaining length
// per prime exceeds this many elements (or the work-group size).
constexpr uint64_t kRaderSplitLength = 512;

// Bluestein search: below this length the padded length is always a power
// of two; at or above it, a non-power-of-two candidate is kept when it is
// below this fraction of the next power of two.
constexpr uint64_t kBluesteinPow2OnlyBelow = 128;
constexpr double kBluesteinKeepFraction = 0.75;
// Largest prime a padded length found by the search may contain.
constexpr uint64_t kBluesteinSearchMaxPrime = 7;
// paddingMaxPrime above 7: integers tried one by one from 2N - 1 before the
// nearest length of primes up to 7 is taken (keeps the search bounded).
constexpr uint64_t kSmoothScanSteps = 4096;

// Three-kernel threshold below which the forced three-upload rule is off.
constexpr uint64_t kThreeUploadMinimumThreshold = 65536;

// NVIDIA: powers of two above this length are split like other lengths.
constexpr uint64_t kNvidiaPow2SplitLimit = 0x40000;

// Power-of-two splits: the second length never goes below this.
constexpr uint64_t kMinimumLastUploadLength = 64;
// Power-of-two splits on strided axes: the first length is at most this.
constexpr uint64_t kStridedFirstUploadCap = 512;
// Three-upload power-of-two split on a strided axis: bytes per element
// of the first-length estimate (shared bytes / 128).
constexpr uint64_t kStridedThreeUploadBytes = 128;

// Strided-group estimate: at most this many divisions.
constexpr int kStridedGroupMaxDivisions = 5;

// Register table: a length is valid for one kernel when its largest
// register count is at most this and below twice the smallest.
constexpr uint32_t kMaxValidRegisters = 16;
// Registers per thread when nothing is set (length 1).
constexpr uint32_t kDefaultRegisters = 2;

// Inner registers of a Rader-by-FFT prime: at most this many factors.
constexpr int kInnerFactorMaxCount = 19;

// Rader by multiplication: thread-count bound and register bound below
// which more registers are tried.
constexpr uint64_t kRaderMulThreadSoftLimit = 256;
constexpr uint64_t kRaderMulRegisterSoftLimit = 5;

// Per-kernel setup defaults.
constexpr uint64_t kExtraRealGroupThreads = 128;
constexpr uint32_t kExtraRealRegisters = 4;
constexpr uint64_t kPushConstantNarrowBytes = 4;
constexpr uint64_t kPushConstantWideBytes = 8;

// Rader methods of a RaderPrime record.
constexpr int64_t kRaderViaFft = 0;            // inner FFT of length p - 1
constexpr int64_t kRaderByMultiplication = 1;  // direct multiplication

// One sequence per work-item in vectors of consecutive positions
// (sequenceInLanes): the lengths it takes, its vector widths (the width
// squared must not exceed the length, since the butterflies within a vector
// run after a square transposition), and the items of a group.
constexpr int64_t kLaneSequenceShortest = 2;
constexpr int64_t kLaneSequenceLongest = 128;
constexpr int64_t kLaneSequenceNarrow = 4;  // 16 and 32 points
constexpr int64_t kLaneSequenceWide = 8;    // from 64 points
constexpr int64_t kLaneSequenceGroupItems = 16;
// Up to this many points the sequences lie whole in one vector of as many
// complex positions (8 / N sequences to a vector), transformed by shuffles
// within it; such an item moves only one vector, so its group holds more
// items (64 ran 10 to 15 % faster than 16 at 8 points).
constexpr int64_t kLaneSequenceInOneVector = 8;
constexpr int64_t kLaneVectorGroupItems = 64;

// Neighbouring sequences as vector lanes (sequencesAcrossLanes): the
// narrowest vector worth the transpositions at both ends of the kernel.
constexpr int64_t kNarrowestSequenceLanes = 2;

}  // namespace planner

}  // namespace spekt::internal

