/*
 * Makes a uniquely named folder with mkdtemp and deletes it through the shell; a failed step shows
 * up as an empty path or a false ready flag, not as an exception.
 */
#include "common/scratch_directory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";  // close, escaped quote, reopen
        else
            quoted += c;
    }
    return quoted + "'";
}

ScratchFolder::ScratchFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/spekt_scratch_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
    // An empty path means nothing was created, so there is nothing to remove.
    if (path_.empty()) return;
    std::string command = "rm -rf " + shellQuoted(path_);
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

ScratchDirectory::ScratchDirectory() {
    char here[4096];
    // Leaves ready_ false, so the destructor does not change directory either.
    if (folder_.path().empty() || getcwd(here, sizeof(here)) == nullptr) return;
    previous_ = here;
    ready_ = chdir(folder_.path().c_str()) == 0;
}

ScratchDirectory::~ScratchDirectory() {
    // Leave the folder before it is removed; if the way back is gone, stay out of it anyway.
    if (ready_ && chdir(previous_.c_str()) != 0 && chdir("/") != 0) fprintf(stderr, "cannot leave the scratch folder\n");
}
