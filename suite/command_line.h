// The suite's entry point behind main(): options, help text, device listing, result file and
// the dispatch to runSample. Returns the process exit status: the first non-zero result of a
// sample, 1 for a command-line error, 0 otherwise.
#pragma once

#include <cstdint>

#include "gpu_session.h"

int runCommandLine(int argc, const char* const* argv);

// The same with the operation that runs one sample given (runSample in the program), so the
// order and the result output of sample runs can be checked without running real samples.
typedef ResultCode (*SampleRunner)(GpuSession* session, uint64_t sampleNumber, uint8_t fileOutput,
                                   FILE* resultFile, const UserSystemParams* userParams);
int runCommandLineWith(int argc, const char* const* argv, SampleRunner runner);

// A process exit status keeps only the low 8 bits; a non-zero result whose low 8 bits are zero
// would read as success, so it is reported as 1 instead.
int exitStatusOf(uint32_t result);
