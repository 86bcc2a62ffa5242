// A fresh empty directory that a test works in: created under the temporary directory and made
// the working directory on construction; the previous working directory comes back and the
// directory is removed on destruction. For samples that write files into the working directory.
#pragma once

#include <string>

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // False when the directory could not be created or entered.
    bool ready() const { return ready_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool ready_ = false;
};
