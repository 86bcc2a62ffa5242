/*
 * Starts the running test binary a second time under oclgrind through the shell, then judges that
 * child by its exit status, its GoogleTest output and the filtered oclgrind log.
 */
#include "common/oclgrind_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string selfPath() {
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

bool oclgrindInstalled() { return system("command -v oclgrind > /dev/null 2>&1") == 0; }

bool onOclgrindDevice(cl_device_id device, std::string* name) {
    char text[256] = {0};
    clGetDeviceInfo(device, CL_DEVICE_NAME, sizeof(text) - 1, text, nullptr);
    *name = text;
    return name->find("Oclgrind") != std::string::npos;
}

// Matching is case-sensitive and by substring: "nvalid" finds both "Invalid" and "invalid". A line
// with several markers is added once.
std::string oclgrindProblems(const std::string& log) {
    // Word pieces, so both capitalisations (and "divergent"/"divergence") are caught.
    static const char* const kMarkers[] = {"nvalid", "race", "ivergen", "rror", "ninitiali"};
    std::istringstream lines(log);
    std::string line, problems;
    while (std::getline(lines, line))
        for (const char* marker : kMarkers)
            if (line.find(marker) != std::string::npos) {
                problems += line + "\n";
                break;
            }
    return problems;
}

void expectCleanOclgrindRun(const std::string& filter, const std::string& logStem) {
    std::string self = selfPath();
    ASSERT_FALSE(self.empty());
    // The process id keeps test programs running at the same time from sharing a log.
    std::string log = ::testing::TempDir() + logStem + std::to_string(getpid()) + ".log";
    std::string command = "oclgrind --data-races --log " + log + " " + self + " --gtest_filter=" + filter +
                          " --gtest_also_run_disabled_tests > " + log + ".out 2>&1";
    int status = system(command.c_str());
    std::string logText = fileText(log), outText = fileText(log + ".out");
    EXPECT_EQ(status, 0) << outText;
    // A filter that matches nothing also exits with 0, but then reports 0 tests, so the count is
    // checked too.
    EXPECT_NE(outText.find("[  PASSED  ] 1 test"), std::string::npos) << outText;
    EXPECT_EQ(oclgrindProblems(logText), "") << logText;
    // Reached after failed expectations as well, since EXPECT does not return; the texts were read
    // beforehand.
    remove(log.c_str());
    remove((log + ".out").c_str());
}
