/*
 * Runs the program through a shell in the given folder, collects its standard output from a pipe,
 * and offers helpers to read, write and probe files around such a run. runProgram drains the pipe
 * before pclose, which waits for the program to end and yields its status. A run that does not
 * exit normally keeps status -1.
 */
#include "suite/program_runner.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& folder) {
    std::string command = "cd " + shellQuoted(folder) + " && exec " + shellQuoted(SPEKT_BINARY);
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    command += " 2>/dev/null";
    ProgramRun run = {"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) run.out.append(chunk, got);
    int wait = pclose(pipe);
    if (wait != -1 && WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
    return run;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
