// The figures, result lines and score of the benchmark samples.
#include <cmath>

#include "core/vendor_ids.h"
#include "sample_benchmark.h"

namespace {

typedef unsigned long long ull;

constexpr uint64_t kMaxIterations = 1000;
constexpr double kScaledPasses = 4;  // read and write, forward and inverse, once per pair

bool isSweep(BenchmarkLine line) { return line == BenchmarkLine::Sweep1D || line == BenchmarkLine::SweepCubes; }

}  // namespace

// snprintf cuts a label that does not fit in `bytes` and still terminates it. A line value outside
// the four cases would leave the buffer unwritten.
void benchmarkSystemLabel(BenchmarkLine line, const BenchmarkSystem& s, char* label, size_t bytes) {
    const uint64_t* l = s.length;
    switch (line) {
        case BenchmarkLine::Batched1D:
            // The cast drops the fraction of the exponent: length 4096 prints 12, length 1000
            // prints 9.
            snprintf(label, bytes, "Spekt System: %llu %llux%llu", (ull)log2(static_cast<double>(l[0])), (ull)l[0], (ull)s.batch);
            return;
        case BenchmarkLine::Multidimensional:
            snprintf(label, bytes, "Spekt System: %llux%llux%llu", (ull)l[0], (ull)l[1], (ull)l[2]);
            return;
        case BenchmarkLine::Sweep1D:
            snprintf(label, bytes, "Spekt System: %llu %llu", (ull)l[0], (ull)s.batch);
            return;
        case BenchmarkLine::SweepCubes:
            snprintf(label, bytes, "Spekt System: %llu", (ull)l[0]);
            return;
    }
}

// The count falls as the buffer grows, so count times `bytes` stays near iterationBytes between
// the two limits. With 3 GiB and a 64 MiB buffer the ratio is 48, or 12 on Intel.
uint64_t benchmarkIterations(double iterationBytes, uint64_t bytes, uint64_t vendorId) {
    double ratio = iterationBytes / static_cast<double>(bytes);
    // The limit is tested on the double, because casting a value too large for uint64_t is
    // undefined.
    uint64_t n = ratio > static_cast<double>(kMaxIterations) ? kMaxIterations : static_cast<uint64_t>(ratio);
    if (vendorId == spekt::internal::kVendorIdIntel) n >>= 2;
    // A buffer larger than iterationBytes truncates to 0, and the Intel quarter turns 1 to 3 into
    // 0, so one iteration is the floor.
    return n > 0 ? n : 1;
}

BenchmarkFigures benchmarkFigures(const BenchmarkMember& member, const BenchmarkSystemResult& result) {
    BenchmarkFigures f = {};
    f.spread = runSpread(result.times);
    double mean = f.spread.mean;
    if (mean <= 0) return f;  // no time measured: nothing to divide by
    // KiB per millisecond times the member's factor: 64 MiB in 2 ms with factor 1 gives 65536 / 2
    // = 32768.
    f.scoreTerm = member.scoreFactor * static_cast<double>(result.bufferBytes) / 1024 / mean;
    f.benchmark = static_cast<uint64_t>(f.scoreTerm);
    f.bandwidth = bandwidthUnit(result.bufferBytes) * static_cast<double>(result.kernelPasses) / mean;
    // Counts four passes whatever the plan does, so it equals `bandwidth` when kernelPasses is 4
    // and is half of it at 8.
    f.scaledBandwidth = bandwidthUnit(result.bufferBytes) * kScaledPasses / mean;
    return f;
}

void printBenchmarkLine(SampleOutput out, const BenchmarkMember& member, const BenchmarkSystem& system,
                        const BenchmarkSystemResult& result) {
    char label[kBenchmarkLabelBytes];
    benchmarkSystemLabel(member.line, system, label, sizeof(label));
    BenchmarkFigures f = benchmarkFigures(member, result);
    // The shift rounds down to whole MiB, so a buffer under 1 MiB prints as 0.
    ull megabytes = result.bufferBytes >> 20;
    if (isSweep(member.line)) {
        printResultLine(out.fileOutput, out.resultFile,
                        "%s Buffer: %llu MB avg_time_per_step: %0.3f ms std_error: %0.3f num_iter: %llu benchmark: "
                        "%llu scaled_bandwidth: %0.1f device_bandwidth: %0.1f\n",
                        label, megabytes, f.spread.mean, f.spread.deviation, (ull)result.iterations,
                        (ull)f.benchmark, f.scaledBandwidth, f.bandwidth);
        return;
    }
    printResultLine(out.fileOutput, out.resultFile,
                    "%s Buffer: %llu MB avg_time_per_step: %0.3f ms std_error: %0.3f num_iter: %llu benchmark: %llu "
                    "bandwidth: %0.1f\n",
                    label, megabytes, f.spread.mean, f.spread.deviation, (ull)result.iterations, (ull)f.benchmark,
                    f.bandwidth);
}

// `scored` is the divisor of the mean, so zero returns early and prints nothing. One failed system
// is enough to replace the score with the failure count.
void printBenchmarkScore(SampleOutput out, double scoreSum, uint64_t scored, uint64_t failed) {
    if (scored == 0) return;
    if (failed == 0) {
        printResultLine(out.fileOutput, out.resultFile, "Benchmark score Spekt: %llu\n",
                        (ull)(scoreSum / static_cast<double>(scored)));
        return;
    }
    printResultLine(out.fileOutput, out.resultFile, "Benchmark score Spekt: none, %llu of %llu systems failed\n",
                    (ull)failed, (ull)scored);
}
