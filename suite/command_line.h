// The suite's entry point behind main(): options, help text, device listing, result file and
// the dispatch to runSample. Returns the process exit status: the first non-zero result of a
// sample, 1 for a command-line error, 0 otherwise.
#pragma once

#include <cstdint>

int runCommandLine(int argc, const char* const* argv);

// A process exit status keeps only the low 8 bits; a non-zero result whose low 8 bits are zero
// would read as success, so it is reported as 1 instead.
int exitStatusOf(uint32_t result);
