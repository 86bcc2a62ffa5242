// Running part of a test program again under oclgrind's simulated device, with data-race
// detection, and reading its log: oclgrind exits 0 even when it reports errors, so a clean
// run is judged by the log.
#pragma once

#include <CL/cl.h>

#include <string>

// True when the oclgrind command is on PATH.
bool oclgrindInstalled();

// True when `device` is oclgrind's simulated device; *name receives the device name.
bool onOclgrindDevice(cl_device_id device, std::string* name);

// Lines of an oclgrind log that report an invalid access, a data race, a divergent barrier,
// an uninitialised value or another error; empty when there are none.
std::string oclgrindProblems(const std::string& log);

// Inside a GoogleTest body: runs this program under oclgrind with --data-races, only the
// (disabled) tests matching `filter`, which must be exactly one test, and expects a zero exit
// status, that test passed, and no problem lines in the log. The log files are named after
// `logStem` and the process id in the GoogleTest temporary directory and removed afterwards.
void expectCleanOclgrindRun(const std::string& filter, const std::string& logStem);
