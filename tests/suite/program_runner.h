// Runs the real suite program in a scratch folder of its own and captures standard output and
// the exit status, so that command-line behaviour is checked exactly as a user meets it.
#pragma once

#include <string>
#include <vector>

#include "common/scratch_directory.h"

struct ProgramRun {
    std::string out;  // standard output only; standard error is discarded
    int status;       // exit status, -1 when the program did not exit normally
};

// Runs SPEKT_BINARY with `args` inside `folder`.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& folder);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
