// The numbered samples of the suite, one row per number in sample_table.cpp. A row is served by
// a function of its own, by a member of the benchmark or precision-test family (whose record says
// what the member does) or by the user-defined benchmark. A number without a row, or a row whose function is
// not written yet, runs nothing and yields 0.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gpu_session.h"

struct BenchmarkMember;
struct PrecisionMember;

// Every sample gets the session and the result output; the user-defined benchmark also gets the
// user's system.
typedef ResultCode (*SampleFunction)(GpuSession* session, uint8_t fileOutput, FILE* resultFile);
typedef ResultCode (*UserSampleFunction)(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                                         const UserSystemParams* params);

// At most one of plain, benchmark, precision and user is set in a row.
struct SampleRow {
    uint64_t number;
    SampleFunction plain;
    const BenchmarkMember* benchmark;
    uint64_t cosineType;  // cosine benchmark members: the cosine type 1 to 4
    const PrecisionMember* precision;
    UserSampleFunction user;
    const char* help;  // what "-h" says of the sample; null for the user-defined benchmark
};

// The row of `number`, or null when no row has it.
const SampleRow* findSampleRow(uint64_t number);

// Whether `number` is served by the user-defined benchmark, which cannot run without a system.
bool sampleNeedsUserSystem(uint64_t number);

// The "-h" lines of the samples, "\t\t<number> - <help>", in the order of the table.
void printSampleHelp(FILE* out);

// All rows, for listing and tests.
const SampleRow* sampleRows(size_t* count);

// Runs the sample of `number` on an opened session; 0 when nothing serves the number.
ResultCode runTableSample(uint64_t number, GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                          const UserSystemParams* userParams);
