/*
 * Launches the program under test through the shell and gives tests a temporary folder and small
 * file helpers. Every path and argument passes through shellQuoted before it enters a command
 * line. ScratchFolder creates its folder on construction and deletes it with its contents on
 * destruction, so results must be read while it lives.
 */
#include "suite/program_runner.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Single quotes keep every argument one word for the shell; a quote inside is closed, escaped
// and reopened.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/spekt_suite_XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
    // If it fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::string command = "rm -rf " + shellQuoted(path_);
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& folder) {
    // exec replaces the shell, so the status pclose reports is the program's own.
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
    // After death by a signal, status keeps its -1.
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
