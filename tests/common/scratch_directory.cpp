#include "common/scratch_directory.h"

#include <unistd.h>

#include <cstdlib>

ScratchDirectory::ScratchDirectory() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/spekt_scratch_XXXXXX";
    char here[4096];
    if (mkdtemp(&pattern[0]) == nullptr || getcwd(here, sizeof(here)) == nullptr) return;
    path_ = pattern;
    previous_ = here;
    ready_ = chdir(path_.c_str()) == 0;
}

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
    std::string command = "rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) return;
}
