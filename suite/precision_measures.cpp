// The precision tests' error measures, header and result lines.
#include <cmath>

#include "half_float.h"
#include "sample_inputs.h"
#include "sample_precision.h"

namespace {

typedef unsigned long long ull;

// Widens scalar `index` to double, so one comparison serves three precisions; a precision other
// than double or half is read as float. Each conversion is exact and adds no error of its own.
double scalarAt(const void* data, uint64_t precision, uint64_t index) {
    if (precision == kSampleDouble) return static_cast<const double*>(data)[index];
    if (precision == kSampleHalf) return halfToFloat(static_cast<const uint16_t*>(data)[index]);
    return static_cast<const float*>(data)[index];
}

}  // namespace

// A value is a group of scalarsPerValue neighbouring scalars, and its error is the Euclidean
// length of their difference: two scalars off by 3 and 4 give a delta of 5. avgEps averages each
// value's own relative error, while relativeL2 divides the summed squares, so values with small
// references weigh little in it.
PrecisionMeasures measurePrecision(const double* ref, const void* got, uint64_t precision, uint64_t values,
                                   int scalarsPerValue) {
    PrecisionMeasures m = {};
    long double sumDelta = 0, sumEps = 0, sumDeltaSquared = 0, sumRefSquared = 0;
    for (uint64_t v = 0; v < values; v++) {
        double deltaSquared = 0, refSquared = 0;
        for (int k = 0; k < scalarsPerValue; k++) {
            uint64_t i = v * scalarsPerValue + k;
            double d = scalarAt(got, precision, i) - ref[i];
            deltaSquared += d * d;
            refSquared += ref[i] * ref[i];
        }
        double delta = sqrt(deltaSquared), eps = delta / sqrt(refSquared);
        sumDelta += delta;
        sumEps += eps;
        sumDeltaSquared += deltaSquared;
        sumRefSquared += refSquared;
        if (delta > m.maxDifference) m.maxDifference = delta;
        // A zero reference with a zero result gives 0 / 0 = NaN. The isnan test lets it in, and
        // since no later eps compares greater than NaN, it stays the maximum.
        if (eps > m.maxEps || std::isnan(eps)) m.maxEps = eps;
    }
    // With no values the divisions below would be 0 / 0, so the zeroed measures are returned
    // instead.
    if (values == 0) return m;
    m.avgDifference = static_cast<double>(sumDelta / values);
    m.avgEps = static_cast<double>(sumEps / values);
    m.relativeL2 = static_cast<double>(sqrtl(sumDeltaSquared / sumRefSquared));
    return m;
}

void printPrecisionHeader(SampleOutput out, const PrecisionSample& sample) {
    printResultLine(out.fileOutput, out.resultFile, "%llu - %s\n", (ull)sample.number, sample.member->title);
}

void precisionSystemLabel(const PrecisionMember& member, const PrecisionSystem& s, uint64_t cosineType, char* label,
                          size_t bytes) {
    const uint64_t* l = s.length;
    // Cosine is tested first, so its label has four lengths whatever fourLengths says.
    if (member.kind == PrecisionKind::Cosine)
        snprintf(label, bytes, "Spekt DCT-%d System: %llux%llux%llux%llu", static_cast<int>(cosineType), (ull)l[0],
                 (ull)l[1], (ull)l[2], (ull)l[3]);
    else if (member.fourLengths)
        snprintf(label, bytes, "Spekt System: %llux%llux%llux%llu", (ull)l[0], (ull)l[1], (ull)l[2], (ull)l[3]);
    else
        snprintf(label, bytes, "Spekt System: %llux%llux%llu", (ull)l[0], (ull)l[1], (ull)l[2]);
}

void printPrecisionLine(SampleOutput out, const char* label, const PrecisionMeasures& m) {
    printResultLine(out.fileOutput, out.resultFile,
                    "%s avg_difference: %.2e max_difference: %.2e avg_eps: %.2e max_eps: %.2e\n", label,
                    m.avgDifference, m.maxDifference, m.avgEps, m.maxEps);
}
