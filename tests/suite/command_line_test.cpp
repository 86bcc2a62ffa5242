// The command line as the user meets it: the real program run with arguments, its standard
// output and its exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "suite/program_runner.h"

namespace {

// Compared with its newline, because splitLines keeps the line ends.
constexpr const char* kHelpFirstLine = "Spekt v1.3.4 (05-02-2024).\n";
// The help test indexes lines up to 50, so the checked positions have to move when lines are added
// to or removed from the help.
constexpr int kHelpLineCount = 51;

// An exit status keeps the low 8 bits of the result.
constexpr int kQueueReleaseFailedStatus = 4049 & 0xff;

// One run of the program: what only labels a failure, while the output and the status must match
// exactly.
struct CommandCase {
    const char* what;
    std::vector<std::string> args;
    std::string out;  // exact standard output
    int status;
};

// None of these runs a real sample (9 has none), so the outputs are the command line's
// own. Which samples run, and with which output, is checked in-process with a stand-in runner.
const CommandCase kCommandCases[] = {
    {"device flag without value", {"-d"}, "No device is selected with -d flag\n", 1},
    {"device value not a number", {"-d", "first"}, "sscanf failed\n", 1},
    {"output flag without value", {"-o"}, "No output file is selected with -o flag\n", 1},
    {"sample flag without value", {"-spekt"}, "No sample is selected with -spekt flag\n", 1},
    {"sample value not a number", {"-spekt", "x5"}, "sscanf failed\n", 1},
    {"device checked before sample", {"-spekt", "-d"}, "No device is selected with -d flag\n", 1},
    {"unknown sample number", {"-spekt", "9"}, "", 0},
    {"disabled peers alone run nothing", {"-cufft", "-rocfft"}, "", 0},
    {"benchmark without -X", {"-benchmark_spekt"}, "No -X flag is selected\n", 1},
    {"benchmark -X without value", {"-benchmark_spekt", "-X"}, "No dimension is selected with -X flag\n", 1},
    {"benchmark -Y without value", {"-benchmark_spekt", "-X", "64", "-Y"}, "No dimension is selected with -Y flag\n", 1},
    {"benchmark -Z without value", {"-benchmark_spekt", "-X", "64", "-Z"}, "No dimension is selected with -Z flag\n", 1},
    {"benchmark -P without value", {"-benchmark_spekt", "-X", "64", "-P"}, "No precision is selected with -P flag\n", 1},
    {"benchmark -B without value", {"-benchmark_spekt", "-X", "64", "-B"}, "No batch is selected with -B flag\n", 1},
    {"benchmark -N without value", {"-benchmark_spekt", "-X", "64", "-N"},
     "No number of iterations is selected with -N flag\n", 1},
    {"benchmark -R2C without value", {"-benchmark_spekt", "-X", "64", "-R2C"},
     "No R2C parameter is selected with -R2C flag\n", 1},
    {"benchmark -DCT without value", {"-benchmark_spekt", "-X", "64", "-DCT"},
     "No DCT parameter is selected with -DCT flag\n", 1},
    {"benchmark value not a number", {"-benchmark_spekt", "-X", "64", "-B", "many"}, "sscanf failed\n", 1},
    {"benchmark -X value not a number", {"-benchmark_spekt", "-X", "-Y"}, "sscanf failed\n", 1},
    {"cuFFT benchmark parses, then fails silently", {"-benchmark_cufft", "-X", "64"}, "", 1},
    {"rocFFT benchmark still needs -X", {"-benchmark_rocfft"}, "No -X flag is selected\n", 1},
    {"sample ignored on the benchmark path", {"-benchmark_spekt", "-spekt"}, "No -X flag is selected\n", 1},
    {"user benchmark numbers need the user's system", {"-spekt", "201"},
     "Sample 201 needs a system: use -benchmark_spekt with -X\n", 1},
    {"device past the last one: queue release fails", {"-d", "4000", "-spekt", "9"}, "", kQueueReleaseFailedStatus},
};

TEST(CommandLine, ArgumentsGiveExactOutputAndStatus) {
    for (const CommandCase& c : kCommandCases) {
        // A fresh folder for each run, so that a result.txt left by one case can't affect the
        // next.
        ScratchFolder folder;
        ProgramRun run = runProgram(c.args, folder.path());
        EXPECT_EQ(run.out, c.out) << c.what;
        // The last case returns 4049 = 15 * 256 + 209, of which the caller sees only 209.
        EXPECT_EQ(run.status, c.status) << c.what;
    }
}

// Each piece keeps its newline, so joining the pieces gives the text back; empty text gives no
// lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text. For "a\nbc" the second line
        // starts at 2, end becomes 3, and the length 3 - 2 + 1 = 2 takes "bc".
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

TEST(CommandLine, HelpWinsOverEveryOtherOption) {
    // In most of these lists -h stands where another flag expects its value, and "-spekt x" alone
    // would fail with "sscanf failed". The help must win in each of them, so it has to be looked
    // for before any value is read.
    const std::vector<std::string> argLists[] = {
        {"-h"},
        {"-devices", "-h"},
        {"-d", "-h"},
        {"-benchmark_spekt", "-X", "-h"},
        {"-spekt", "x", "-o", "-h"},
    };
    for (const std::vector<std::string>& args : argLists) {
        ScratchFolder folder;
        ProgramRun run = runProgram(args, folder.path());
        std::vector<std::string> lines = splitLines(run.out);
        // Guards the fixed indices below, the highest of which is 50.
        ASSERT_EQ(lines.size(), static_cast<size_t>(kHelpLineCount)) << args.back();
        EXPECT_EQ(lines[0], kHelpFirstLine);
        EXPECT_EQ(lines[1], "OpenCL backend\n");
        EXPECT_EQ(lines[6], "\t-spekt X: launch Spekt sample X:\n");
        EXPECT_EQ(lines[39], "\t-benchmark_spekt: run Spekt benchmark on a user-defined system:\n");
        EXPECT_EQ(lines[50], "\t-rocfft command is disabled\n");
        EXPECT_EQ(run.status, 0);
        // Asking for help must not leave the default result file behind.
        EXPECT_FALSE(fileExists(folder.file("result.txt")));
    }
}

TEST(CommandLine, DefaultResultFileThatCannotBeOpenedIsAnError) {
    // A folder named result.txt cannot be opened for appending, even by root.
    ScratchFolder folder;
    // Asserted because the test means nothing unless the folder is really in the way.
    ASSERT_EQ(mkdir(folder.file("result.txt").c_str(), 0755), 0);
    // No -o flag is given, so the program falls back to result.txt in its scratch folder. The
    // exact output below also shows that no sample printed anything first.
    ProgramRun run = runProgram({"-test"}, folder.path());
    EXPECT_EQ(run.out, "Cannot open output file result.txt: Is a directory\n");
    EXPECT_EQ(run.status, 1);
}

TEST(CommandLine, OutputFileThatCannotBeOpenedNamesThePath) {
    ScratchFolder folder;
    // The parent folder is never created, so opening the file fails whatever rights the user has.
    const std::string path = folder.file("missing-folder/result.txt");
    // The file has to be opened before any work is chosen: sample 9 alone would end with status 0,
    // and the second list asks for no sample at all.
    const std::vector<std::string> argLists[] = {
        {"-o", path, "-spekt", "9"},
        {"-o", path},
        {"-o", path, "-benchmark_spekt", "-X", "64"},
    };
    for (const std::vector<std::string>& args : argLists) {
        ProgramRun run = runProgram(args, folder.path());
        EXPECT_EQ(run.out, "Cannot open output file " + path + ": No such file or directory\n");
        EXPECT_EQ(run.status, 1);
    }
    // A failed -o path must not make the program write to the default file instead.
    EXPECT_FALSE(fileExists(folder.file("result.txt")));
}

// "Platform id: %llu Device id: %llu name: %s API:%s\n" with global indices 0, 1, ...
bool isDeviceLine(const std::string& line, unsigned long long expectedIndex) {
    unsigned long long platform = 0, device = 0;
    // Stays -1 unless sscanf gets as far as %n.
    int nameStart = -1;
    // %n doesn't count towards the return value, so 2 means only that both numbers were read. A
    // line that breaks off before "name:" also returns 2, and nameStart tells it apart.
    if (sscanf(line.c_str(), "Platform id: %llu Device id: %llu name: %n", &platform, &device, &nameStart) != 2)
        return false;
    // The device number must be the line's position in the whole listing; it doesn't start again
    // at 0 for each platform.
    if (nameStart < 0 || device != expectedIndex) return false;
    // The search starts at the device name, which may itself contain spaces. Finding the marker
    // also proves that the line isn't empty, which line.back() needs.
    size_t api = line.find(" API:OpenCL ", static_cast<size_t>(nameStart));
    return api != std::string::npos && line.back() == '\n';
}

TEST(CommandLine, DevicesListsThePoclDevice) {
    ScratchFolder folder;
    // "nonsense" would end in "sscanf failed" with status 1 if it were read, so status 0 shows
    // that -devices is handled before the value of -d.
    ProgramRun run = runProgram({"-devices", "-d", "nonsense"}, folder.path());
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = splitLines(run.out);
    // Without this check an empty listing would pass, as the loop below would have nothing to
    // test. The machine running the test therefore needs at least one OpenCL device.
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); i++) EXPECT_TRUE(isDeviceLine(lines[i], i)) << lines[i];
}

}  // namespace
