// Runs the real suite program in a scratch folder of its own and captures standard output and
// the exit status, so that command-line behaviour is checked exactly as a user meets it.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    std::string out;  // standard output only; standard error is discarded
    int status;       // exit status, -1 when the program did not exit normally
};

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs SPEKT_BINARY with `args` inside `folder`.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& folder);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
