// Fresh empty folders under the temporary directory for tests that write files: ScratchFolder
// only makes one; ScratchDirectory also makes it the working directory, for samples that write
// into the working directory, and brings the previous one back. Both remove the folder when
// they go.
#pragma once

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Empty when the folder could not be created.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // False when the folder could not be created or entered.
    bool ready() const { return ready_; }
    const std::string& path() const { return folder_.path(); }

private:
    ScratchFolder folder_;  // destroyed after the destructor has left it
    std::string previous_;
    bool ready_ = false;
};

// text in single quotes, so that the shell takes it as one word whatever it holds.
std::string shellQuoted(const std::string& text);
