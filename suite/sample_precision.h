// The precision tests: one transform of a random input on the device and the same transform with
// FFTW in double precision on the host, one line per system with the distance between the two.
// All members follow one template and differ only in the data of their PrecisionMember record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpu_session.h"
#include "precision_systems.h"
#include "result_output.h"

enum class PrecisionKind {
    Complex,        // one forward complex transform
    RealRoundTrip,  // real-to-complex forward, then complex-to-real inverse into the input buffer
    Cosine,         // one forward cosine transform of each type 1 to 4
};

struct PrecisionMember {
    const char* title;   // the header after "<number> - "
    uint64_t precision;  // kSampleSingle, kSampleDouble, kSampleHalf
    PrecisionKind kind;
    PrecisionList (*systems)();
    bool fourLengths;  // the line names X, Y, Z and W (else X, Y, Z)
};

// One member as the sample table serves it.
struct PrecisionSample {
    uint64_t number;
    const PrecisionMember* member;
};

// Distances of the device's N output values from FFTW's (complex values by their modulus):
// delta = |got - ref|, eps = delta / |ref|.
struct PrecisionMeasures {
    double avgDifference;  // sum of delta / N
    double maxDifference;
    double avgEps;  // sum of eps / N
    double maxEps;
    double relativeL2;  // ||got - ref|| / ||ref||, which the tests bound (not printed)
};

// One line of a test: a system, or a system and a cosine type.
struct PrecisionResult {
    ResultCode code;
    PrecisionMeasures measures;  // valid when code is 0
};

extern const PrecisionMember kPrecisionComplexSingle;     // 11
extern const PrecisionMember kPrecisionComplexDouble;     // 12
extern const PrecisionMember kPrecisionComplexHalf;       // 13
extern const PrecisionMember kPrecisionRadixSingle;       // 14
extern const PrecisionMember kPrecisionRealSingle;        // 15
extern const PrecisionMember kPrecisionCosineSingle;      // 16
extern const PrecisionMember kPrecisionCosineDouble;      // 17
extern const PrecisionMember kPrecisionRadixDouble;       // 18

// Lines per system: four for the cosine members (types 1 to 4), else one.
uint64_t precisionLinesPerSystem(const PrecisionMember& member);

// The configuration of one line (cosineType 1 to 4 for the cosine members, else 0) on the
// session's device, without buffers.
TransformConfig precisionLineConfig(GpuSession* session, const PrecisionMember& member, const PrecisionSystem& s,
                                    uint64_t cosineType);

// Runs the member over its own list.
ResultCode runPrecisionSample(GpuSession* session, SampleOutput out, const PrecisionSample& sample);

// Runs the member over `systems`: prints the header and one line per system (and cosine type) as
// soon as it is known. A failing system prints which and with what code; the others still run.
// A refused first system stops the test: the member's kind or precision is refused. `results`
// (may be null) receives precisionLinesPerSystem results per system, in order.
// Results: 0; 1 host allocation; otherwise the status of keepSampleStatus over the failed lines.
ResultCode runPrecisionSystems(GpuSession* session, SampleOutput out, const PrecisionSample& sample,
                               const PrecisionSystem* systems, size_t count, PrecisionResult* results);

// The measures of `values` values (each `scalarsPerValue` scalars: 2 complex, 1 real) of `got`,
// stored in `precision`, against the doubles of `ref`.
PrecisionMeasures measurePrecision(const double* ref, const void* got, uint64_t precision, uint64_t values,
                                   int scalarsPerValue);

// "<number> - <title>".
void printPrecisionHeader(SampleOutput out, const PrecisionSample& sample);

// "Spekt System: XxYxZ" / "Spekt System: XxYxZxW" / "Spekt DCT-t System: XxYxZxW".
void precisionSystemLabel(const PrecisionMember& member, const PrecisionSystem& s, uint64_t cosineType, char* label,
                          size_t bytes);

// The result line of one system: the label and the four printed measures.
void printPrecisionLine(SampleOutput out, const char* label, const PrecisionMeasures& m);
