// The numbered samples of the suite. Each sample is one function in its own source file; the
// table in sample_table.cpp maps sample numbers to those functions. A number without a row, or
// a row whose function is not written yet, runs nothing and yields 0.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gpu_session.h"

// Every sample gets the session and the result output; cosine benchmarks also get their cosine
// type, the user-defined benchmark also gets the user's system.
typedef ResultCode (*SampleFunction)(GpuSession* session, uint8_t fileOutput, FILE* resultFile);
typedef ResultCode (*CosineSampleFunction)(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                                           uint64_t cosineType);
typedef ResultCode (*UserSampleFunction)(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                                         const UserSystemParams* params);

// Exactly one of the three functions is set in a served row.
struct SampleRow {
    uint64_t number;
    SampleFunction plain;
    CosineSampleFunction cosine;
    uint64_t cosineType;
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
