// The benchmark samples: forward+inverse pairs timed over a list of systems, one line per system
// and a score. All members follow one template and differ only in the data of their
// BenchmarkMember record; the sample table gives each member its number (and the cosine
// members their cosine type).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "benchmark_figures.h"
#include "benchmark_systems.h"
#include "gpu_session.h"
#include "result_output.h"

enum class BenchmarkKind { Complex, RealToComplex, Cosine };

// What the host input holds: single or double values, or halves converted from singles.
enum class BenchmarkInput { Singles, Doubles, HalvesFromSingles };

// Result line formats; each has its own way of naming the system.
enum class BenchmarkLine {
    Batched1D,         // "Spekt System: <log2 N> <N>x<batch> Buffer: ... bandwidth: ..."
    Multidimensional,  // "Spekt System: <X>x<Y>x<Z> Buffer: ... bandwidth: ..."
    Sweep1D,           // "Spekt System: <N> <batch> Buffer: ... scaled_bandwidth: ... device_bandwidth: ..."
    SweepCubes,        // "Spekt System: <N> Buffer: ... scaled_bandwidth: ... device_bandwidth: ..."
};

// Settings some members add to the configuration.
constexpr uint64_t kZeroPadUpperHalf = 1;        // axes 0 to 2: zeros from ceil(length / 2) on
constexpr uint64_t kKeepUploadOrder = 2;         // keepUploadOrder
constexpr uint64_t kIntelHalfCoalescing = 4;     // on vendor 0x8086: 128 coalescing bytes below 2^25, else 64

struct BenchmarkMember {
    const char* title;  // the header after "<number> - " (cosine: after "DCT-<type> ")
    uint64_t precision;  // kSampleSingle, kSampleDouble, kSampleHalf
    BenchmarkKind kind;
    BenchmarkInput input;
    BenchmarkList (*systems)();
    double iterationBytes;  // data one measurement aims at: iterations = this / buffer bytes
    double scoreFactor;     // F: benchmark = F * bytes / 1024 / ms
    BenchmarkLine line;
    uint64_t settings;  // kZeroPadUpperHalf | ...
};

// One member as the sample table serves it.
struct BenchmarkSample {
    uint64_t number;
    const BenchmarkMember* member;
    uint64_t cosineType;  // 1 to 4 for the cosine members, else 0
};

// What one system gave; figures are valid only when code is 0.
struct BenchmarkSystemResult {
    ResultCode code;
    uint64_t bufferBytes;
    uint64_t iterations;
    uint64_t kernelPasses;  // buffer passes per pair (see kernelPassesPerPair)
    double times[kTimedRuns];
    uint64_t savedImageBytes;                  // image written by run 0
    uint64_t loadedImageBytes[kTimedRuns];     // image read by each run (0 for run 0)
};

// The figures of one successful system.
struct BenchmarkFigures {
    RunSpread spread;
    uint64_t benchmark;       // integer part of F * bytes / 1024 / mean
    double bandwidth;         // bandwidth unit * kernel passes / mean
    double scaledBandwidth;   // bandwidth unit * 4 / mean
    double scoreTerm;         // F * bytes / 1024 / mean
};

// The image file of the benchmark samples, in the working directory.
constexpr const char kBenchmarkImageFile[] = "Spekt_binary";

extern const BenchmarkMember kBenchmarkBatchedSingle;   // 0
extern const BenchmarkMember kBenchmarkBatchedDouble;   // 1
extern const BenchmarkMember kBenchmarkBatchedHalf;     // 2
extern const BenchmarkMember kBenchmarkMultidimensional;  // 3
extern const BenchmarkMember kBenchmarkZeroPadding;     // 4
extern const BenchmarkMember kBenchmarkKeepUploadOrder;  // 5
extern const BenchmarkMember kBenchmarkRealToComplex;   // 6
extern const BenchmarkMember kBenchmarkBluesteinSingle;  // 7
extern const BenchmarkMember kBenchmarkBluesteinDouble;  // 8
extern const BenchmarkMember kBenchmarkCosineSingle;    // 110, 120, 130, 140
extern const BenchmarkMember kBenchmarkCosineDouble;    // 111, 121, 131, 141
extern const BenchmarkMember kBenchmarkSweepSingle;     // 1000
extern const BenchmarkMember kBenchmarkSweepDouble;     // 1001
extern const BenchmarkMember kBenchmarkSweepHalf;       // 1002
extern const BenchmarkMember kBenchmarkSweepCubes;      // 1003

// Runs the member over its own list of systems.
ResultCode runBenchmarkSample(GpuSession* session, SampleOutput out, const BenchmarkSample& sample);

// Runs the member over `systems` (the first is the warm-up): prints the header, one line per
// system as soon as it is known and the score. A system that fails prints which and with what
// code and is left out; the score is then not printed. A failing warm-up stops the sample: it
// tells that the member's kind, precision or settings are refused. `results` (may be null)
// receives one record per system run.
// Results: 0; 1 host allocation; 4051 vendor query; otherwise the status of keepSampleStatus over
// the failed systems.
ResultCode runBenchmarkSystems(GpuSession* session, SampleOutput out, const BenchmarkSample& sample,
                               const BenchmarkSystem* systems, size_t count, BenchmarkSystemResult* results);

// "<number> - <title>" (cosine: "<number> - Spekt FFT + iFFT R2R DCT-<type> <title>").
void printBenchmarkHeader(SampleOutput out, const BenchmarkSample& sample);

// The configuration of one system as the member creates it on the session's device (vendorId:
// CL_DEVICE_VENDOR_ID), without buffers and image flags.
TransformConfig benchmarkSystemConfig(GpuSession* session, const BenchmarkSample& sample, const BenchmarkSystem& s,
                                      uint64_t vendorId);

// Bytes of the buffer of one system of the member.
uint64_t benchmarkBufferBytes(const BenchmarkMember& member, const BenchmarkSystem& system);

// Pairs per timed run: iterationBytes / bytes, capped at 1000, a quarter on vendor 0x8086, at
// least 1.
uint64_t benchmarkIterations(double iterationBytes, uint64_t bytes, uint64_t vendorId);

BenchmarkFigures benchmarkFigures(const BenchmarkMember& member, const BenchmarkSystemResult& result);

// "Spekt System: " and the system as the line format names it, in a buffer of this size.
constexpr size_t kBenchmarkLabelBytes = 96;
void benchmarkSystemLabel(BenchmarkLine line, const BenchmarkSystem& system, char* label, size_t bytes);

// Prints the result line of a successful system in the member's format.
void printBenchmarkLine(SampleOutput out, const BenchmarkMember& member, const BenchmarkSystem& system,
                        const BenchmarkSystemResult& result);

// Prints the score line: the integer part of the mean score term when every scored system ran,
// otherwise a line that says how many failed.
void printBenchmarkScore(SampleOutput out, double scoreSum, uint64_t scored, uint64_t failed);
