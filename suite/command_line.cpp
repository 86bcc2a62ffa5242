/*
 * Turns the argument vector into a help text, a device listing or a series of sample runs, and
 * turns their results into an exit status. Options are found by searching the whole vector each
 * time, so their order on the command line does not matter; precedence comes from the order of the
 * checks in the code. Device index and result file are settled before any sample runs, and one
 * session record and one output record then serve all samples of the run. Samples are started
 * through a function pointer, which lets a caller substitute its own runner.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sample_table.h"
#include "suite_result_codes.h"


namespace {

constexpr int kCommandLineError = 1;
constexpr const char* kBuildDate = "(05-02-2024).";
constexpr const char* kDefaultResultFile = "result.txt";
constexpr uint64_t kUserBenchmarkBase = 200;  // plus the precision "-P"

// Sample 2 (half precision) is left out: not every device runs half precision.
constexpr uint64_t kDefaultTestList[] = {0, 1, 3, 4, 5, 6, 7, 8};

// Lines after the version line, before and after the samples' lines.
const char* const kHelpLinesBeforeSamples[] = {
    "OpenCL backend\n",
    "\t-h: print help\n",
    "\t-devices: print the list of available device ids, used as -d argument\n",
    "\t-d X: select device (default 0)\n",
    "\t-o NAME: specify output file path\n",
    "\t-spekt X: launch Spekt sample X:\n",
};

// printHelp prints the sample table's own help between the previous array and this one, so the
// sample lines land directly under the "-spekt" entry.
const char* const kHelpLinesAfterSamples[] = {
    "\t-benchmark_spekt: run Spekt benchmark on a user-defined system:\n",
    "\t\t-X uint, -Y uint, -Z uint - FFT dimensions (default Y and Z are 1)\n",
    "\t\t-P uint - precision (0 - single, 1 - double, 2 - half, 3 - double-double) (default 0)\n",
    "\t\t-B uint - number of batched systems (default 1)\n",
    "\t\t-N uint - number of consecutive FFT+iFFT iterations (default 1)\n",
    "\t\t-R2C uint - use R2C (0 - off, 1 - on) (default 0)\n",
    "\t\t-DCT uint - perform DCT (0 - off, else type: 1, 2, 3 or 4) (default 0)\n",
    "\t\t-save - save generated binaries\n",
    "\t\t-load - load previously generated binaries\n",
    "\t-test: run spekt benchmarks 0-6\n",
    "\t-cufft command is disabled\n",
    "\t-rocfft command is disabled\n",
};

// The value options of the user-defined system, parsed in this order.
struct UserValueOption {
    const char* name;
    const char* missingMessage;
    // The pointer to member lets one loop in runUserBenchmark store each parsed value in its own
    // field of UserSystemParams.
    uint64_t UserSystemParams::*field;
};

// Parsing ends at the first bad value, so with several of them the row order decides which message
// is printed.
const UserValueOption kUserValueOptions[] = {
    {"-X", "No dimension is selected with -X flag\n", &UserSystemParams::X},
    {"-Y", "No dimension is selected with -Y flag\n", &UserSystemParams::Y},
    {"-Z", "No dimension is selected with -Z flag\n", &UserSystemParams::Z},
    {"-P", "No precision is selected with -P flag\n", &UserSystemParams::P},
    {"-B", "No batch is selected with -B flag\n", &UserSystemParams::B},
    {"-N", "No number of iterations is selected with -N flag\n", &UserSystemParams::N},
    {"-R2C", "No R2C parameter is selected with -R2C flag\n", &UserSystemParams::R2C},
    {"-DCT", "No DCT parameter is selected with -DCT flag\n", &UserSystemParams::DCT},
};

struct Arguments {
    int count;
    // Borrowed from the caller's argv, with the program name at index 0.
    const char* const* values;
    SampleRunner runSample;
};

// Both members change together: either fileOutput is 0 and file is null, or fileOutput is 1 and
// file is an open stream that runWithSession closes.
struct ResultOutput {
    uint8_t fileOutput;
    FILE* file;
};

// Position of the first argument equal to `option` as a whole, or -1. The program name is not
// an argument.
int findOption(const Arguments& args, const char* option) {
    // The first match wins, so "-d 1 -d 2" selects device 1.
    for (int i = 1; i < args.count; i++)
        if (strcmp(args.values[i], option) == 0) return i;
    return -1;
}

bool hasOption(const Arguments& args, const char* option) { return findOption(args, option) >= 0; }

// runSample, telling on standard error which sample failed and why; standard output keeps
// only the samples' own lines.
ResultCode runReportedSample(const Arguments& args, GpuSession* session, uint64_t number,
                             const ResultOutput& out, const UserSystemParams* params) {
    ResultCode res = args.runSample(session, number, out.fileOutput, out.file, params);
    if (res != 0)
        fprintf(stderr, "Sample %llu failed with result code %u: %s\n", (unsigned long long)number, res,
                suiteResultText(res));
    return res;
}

// Reads the value that follows option `option` when it is present. Returns false when the
// program has to end, with the exit status in *status.
bool readValueOption(const Arguments& args, const char* option, const char* missingMessage, uint64_t* value,
                     int* status) {
    int at = findOption(args, option);
    // An absent option counts as success and leaves *value alone, so callers must store the
    // default beforehand.
    if (at < 0) return true;
    if (at + 1 >= args.count) {
        fputs(missingMessage, stdout);
        *status = kCommandLineError;
        return false;
    }
    // %llu needs an unsigned long long, which uint64_t is not on every platform. The temporary
    // also keeps *value unchanged when parsing fails.
    unsigned long long parsed = 0;
    // Only the start of the text has to be a number: "12abc" is read as 12, while "abc" is
    // rejected.
    if (sscanf(args.values[at + 1], "%llu", &parsed) != 1) {
        fputs("sscanf failed\n", stdout);
        *status = kCommandLineError;
        return false;
    }
    *value = parsed;
    return true;
}

void printHelp() {
    printf("Spekt v%d.%d.%d %s\n", SPEKT_VERSION_MAJOR, SPEKT_VERSION_MINOR, SPEKT_VERSION_PATCH, kBuildDate);
    for (const char* line : kHelpLinesBeforeSamples) fputs(line, stdout);
    printSampleHelp(stdout);
    for (const char* line : kHelpLinesAfterSamples) fputs(line, stdout);
}

// Opens `path` for appending as the result file. A file that cannot be opened is a command-line
// error: the results would otherwise go nowhere.
bool openResultFile(const char* path, ResultOutput* out, int* status) {
    // Append mode keeps the results of earlier runs in the file.
    FILE* file = fopen(path, "a");
    if (file == nullptr) {
        printf("Cannot open output file %s: %s\n", path, strerror(errno));
        *status = kCommandLineError;
        return false;
    }
    out->file = file;
    out->fileOutput = 1;
    return true;
}

bool openRequestedResultFile(const Arguments& args, ResultOutput* out, int* status) {
    int at = findOption(args, "-o");
    // Without "-o" the output stays empty; only the default test list then opens a file of its
    // own.
    if (at < 0) return true;
    if (at + 1 >= args.count) {
        fputs("No output file is selected with -o flag\n", stdout);
        *status = kCommandLineError;
        return false;
    }
    return openResultFile(args.values[at + 1], out, status);
}

int runDefaultTestList(const Arguments& args, GpuSession* session, ResultOutput* out) {
    int status = 0;
    // A file from "-o" takes precedence over the default name. The stream opened here goes into
    // the caller's record, so runWithSession closes it in either case.
    if (out->file == nullptr && !openResultFile(kDefaultResultFile, out, &status)) return status;
    for (uint64_t number : kDefaultTestList) {
        ResultCode res = runReportedSample(args, session, number, *out, nullptr);
        // The first failing sample ends the list, and its result becomes the exit status; later
        // samples are not run.
        if (res != 0) return exitStatusOf(res);
    }
    return 0;
}

// "-spekt" and the default test list.
int runNumberedSamples(const Arguments& args, GpuSession* session, ResultOutput* out) {
    bool chosen = hasOption(args, "-spekt");
    if (chosen) {
        uint64_t number = 0;
        int status = 0;
        if (!readValueOption(args, "-spekt", "No sample is selected with -spekt flag\n", &number, &status))
            return status;
        // Numbered samples run with null user parameters, so a sample that depends on them is
        // turned away before it starts.
        if (sampleNeedsUserSystem(number)) {
            printf("Sample %llu needs a system: use -benchmark_spekt with -X\n", (unsigned long long)number);
            return kCommandLineError;
        }
        ResultCode res = runReportedSample(args, session, number, *out, nullptr);
        if (res != 0) return exitStatusOf(res);
    }
    // "-test" runs the list even after a chosen sample: "-spekt 3 -test" runs sample 3 and then
    // the list. Without "-test", the list runs only if none of "-spekt", "-cufft" and "-rocfft" is
    // given, so "-cufft" alone runs nothing and returns 0.
    bool defaultList = hasOption(args, "-test") ||
                       !(hasOption(args, "-cufft") || hasOption(args, "-rocfft") || chosen);
    if (defaultList) return runDefaultTestList(args, session, out);
    return 0;
}

// "-benchmark_spekt" and the disabled peers, which parse the system and then end with 1.
int runUserBenchmark(const Arguments& args, GpuSession* session, const ResultOutput& out) {
    // X is the only required length; the check comes before parsing because a missing option would
    // otherwise pass silently with its default of 1.
    if (!hasOption(args, "-X")) {
        fputs("No -X flag is selected\n", stdout);
        return kCommandLineError;
    }
    UserSystemParams params = {};
    // These defaults must be set before the loop, which writes only the fields whose options are
    // present. The other fields stay 0 from the initialiser.
    params.X = params.Y = params.Z = 1;
    params.B = params.N = 1;
    int status = 0;
    for (const UserValueOption& option : kUserValueOptions)
        if (!readValueOption(args, option.name, option.missingMessage, &(params.*option.field), &status))
            return status;
    if (hasOption(args, "-save")) params.save = 1;
    if (hasOption(args, "-load")) params.load = 1;
    // A disabled peer ends here, after its values were parsed, so a malformed value is still
    // reported with its own message.
    if (!hasOption(args, "-benchmark_spekt")) return kCommandLineError;
    // The precision selects the sample: "-P 1" runs sample 201, and no "-P" runs 200.
    return exitStatusOf(runReportedSample(args, session, kUserBenchmarkBase + params.P, out, &params));
}

bool asksForUserBenchmark(const Arguments& args) {
    return hasOption(args, "-benchmark_spekt") || hasOption(args, "-benchmark_cufft") ||
           hasOption(args, "-benchmark_rocfft");
}

int runWithSession(const Arguments& args) {
    // One record serves every sample of the run and keeps its address throughout. Zeroing it gives
    // device index 0 as the default and null handles before the first selection.
    GpuSession session = {};
    int status = 0;
    if (!readValueOption(args, "-d", "No device is selected with -d flag\n", &session.deviceIndex, &status))
        return status;
    ResultOutput out = {};
    // The file is opened after "-d" has been parsed, so a bad device value leaves no new file
    // behind. Returns up to this point have no stream to close.
    if (!openRequestedResultFile(args, &out, &status)) return status;
    // A user benchmark option takes precedence, so "-spekt" and "-test" are ignored beside it.
    status = asksForUserBenchmark(args) ? runUserBenchmark(args, &session, out)
                                        : runNumberedSamples(args, &session, &out);
    if (out.file != nullptr) fclose(out.file);
    return status;
}

}  // namespace

int exitStatusOf(uint32_t result) {
    if (result == 0) return 0;
    // 4096 is 0x1000 with a zero low byte, so it becomes 1. A result such as 4045 passes unchanged
    // and reaches a shell that keeps 8 bits as 205.
    if ((result & 0xffu) == 0) return kCommandLineError;
    return static_cast<int>(result);
}

int runCommandLine(int argc, const char* const* argv) { return runCommandLineWith(argc, argv, runSample); }

int runCommandLineWith(int argc, const char* const* argv, SampleRunner runner) {
    Arguments args = {argc, argv, runner};
    // Help is checked first, so "-h" wins over all other options and touches neither a device nor
    // a file.
    if (hasOption(args, "-h")) {
        printHelp();
        return 0;
    }
    // The listing does not go through `runner`; it queries the real OpenCL platforms even when a
    // substitute runner is given.
    if (hasOption(args, "-devices")) {
        ResultCode res = listDevices();
        if (res != 0) fprintf(stderr, "Listing devices failed with result code %u: %s\n", res, suiteResultText(res));
        return exitStatusOf(res);
    }
    return runWithSession(args);
}
