// Which samples the command line runs, in which order, with which result output and system:
// the entry point with a stand-in for runSample, so no real sample runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "result_output.h"
#include "suite/program_runner.h"

namespace {

// Drives the command line's entry point with a recorder in place of the sample runner, and checks
// what the recorder was asked to do. The fixture points a global at its own log; during a run the
// recorder appends one entry per requested sample and prints one line. The tests then compare the
// log, the captured output, the files and the return status. The log grows across runs within a
// test, so a test that looks at one run at a time clears it first.
struct SampleCall {
    uint64_t number;
    uint8_t fileOutput;
    bool hasFile;
    uint64_t deviceIndex;
    bool hasParams;
    UserSystemParams params;
};

// The default failingNumber, ~0ull, matches no sample requested in these tests, so the recorder
// returns 0 until a test sets both failure fields.
struct RunLog {
    std::vector<SampleCall> calls;
    uint64_t failingNumber = ~0ull;
    ResultCode failure = 0;
};

// The recorder's signature has no room for a context pointer, so it reaches the log through this
// global. It is dereferenced without a check and must be set before a run, which SetUp does.
RunLog* gRuns = nullptr;

// Records the call and writes one result line the way a sample does.
ResultCode recordingRunner(GpuSession* session, uint64_t number, uint8_t fileOutput, FILE* resultFile,
                           const UserSystemParams* params) {
    // The parameters start zeroed and are filled in just when a pointer came in; hasParams tells a
    // set of zeros from no set at all. They are copied by value, so a test can read them after the
    // run has returned.
    SampleCall call = {number, fileOutput, resultFile != nullptr, session->deviceIndex, params != nullptr, {}};
    if (params != nullptr) call.params = *params;
    // Logged before the result is decided, so a failing sample still appears in the list: a
    // failure at 3 leaves {0, 1, 3}.
    gRuns->calls.push_back(call);
    printResultLine(fileOutput, resultFile, "sample %llu\n", (unsigned long long)number);
    return number == gRuns->failingNumber ? gRuns->failure : 0;
}

// Runs the entry point inside a scratch folder (for result.txt) with standard output captured.
class SampleRuns : public ::testing::Test {
protected:
    void SetUp() override {
        gRuns = &log;
        ASSERT_TRUE(scratch.ready());
    }

    // Puts a program name in front as argv[0], runs the entry point with the recorder and returns
    // its status. Captured text replaces the previous content of out, while log keeps the entries
    // of earlier runs.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "spekt");
        std::vector<const char*> argv;
        // The pointers refer to the strings in args, so args must not change from here until the
        // entry point returns. That is why the program name is inserted first.
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        testing::internal::CaptureStdout();
        int status = runCommandLineWith(static_cast<int>(argv.size()), argv.data(), recordingRunner);
        out = testing::internal::GetCapturedStdout();
        return status;
    }

    // Sample numbers in call order, so comparing this list checks the order as well as the choice.
    std::vector<uint64_t> numbers() const {
        std::vector<uint64_t> list;
        for (const SampleCall& call : log.calls) list.push_back(call.number);
        return list;
    }

    ScratchDirectory scratch;
    RunLog log;
    std::string out;
};

// Sample 2 is not in this list, so a test that requests 2 and then the list can tell the two
// apart.
const std::vector<uint64_t> kDefaultList = {0, 1, 3, 4, 5, 6, 7, 8};

TEST_F(SampleRuns, BareRunAppendsTheDefaultListToResultTxt) {
    // Content from before the run shows whether the file is appended to or overwritten.
    writeFile("result.txt", "earlier\n");
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(numbers(), kDefaultList);
    for (const SampleCall& call : log.calls) {
        EXPECT_EQ(call.fileOutput, 1);
        EXPECT_TRUE(call.hasFile);
        EXPECT_FALSE(call.hasParams);
    }
    std::string lines;
    for (uint64_t n : kDefaultList) lines += "sample " + std::to_string(n) + "\n";
    EXPECT_EQ(readFile("result.txt"), "earlier\n" + lines);
    EXPECT_EQ(out, lines);
}

TEST_F(SampleRuns, WhichSamplesRun) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<uint64_t> numbers;
    };
    // Expected order is {2, 0, 1, 3, 4, 5, 6, 7, 8}: the requested sample comes before the list.
    std::vector<uint64_t> twoThenList = {2};
    twoThenList.insert(twoThenList.end(), kDefaultList.begin(), kDefaultList.end());
    const Case cases[] = {
        {"one sample", {"-spekt", "5"}, {5}},
        {"one sample, then the list", {"-spekt", "2", "-test"}, twoThenList},
        {"only the first -spekt counts", {"-spekt", "11", "-spekt", "12"}, {11}},
        {"options match whole arguments only", {"-hx", "-dd", "-devicesx", "-spekt5"}, kDefaultList},
        {"disabled peers keep the list from running", {"-cufft"}, {}},
        {"unless -test asks for it", {"-rocfft", "-test"}, kDefaultList},
        {"device option alone runs the list", {"-d", "0"}, kDefaultList},
        {"cuFFT benchmark runs nothing", {"-benchmark_cufft", "-X", "64"}, {}},
        {"user benchmark: 200 + precision", {"-benchmark_spekt", "-X", "64", "-P", "2"}, {202}},
        {"double-double user benchmark", {"-benchmark_spekt", "-X", "64", "-P", "3"}, {203}},
        {"the benchmark path ignores -spekt and -test", {"-benchmark_spekt", "-X", "8", "-spekt", "3", "-test"}, {200}},
    };
    for (const Case& c : cases) {
        // Without this, each case would also be compared with the calls of the cases before it.
        log.calls.clear();
        run(c.args);
        EXPECT_EQ(numbers(), c.numbers) << c.what;
    }
}

TEST_F(SampleRuns, ResultOutputFollowsTheOptions) {
    EXPECT_EQ(run({"-spekt", "5"}), 0);
    // Stops the test here if nothing was logged, before calls[0] is read.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].fileOutput, 0);
    EXPECT_FALSE(log.calls[0].hasFile);
    EXPECT_EQ(out, "sample 5\n");

    // The -spekt sample runs without a file; the list that follows gets result.txt.
    log.calls.clear();
    EXPECT_EQ(run({"-spekt", "2", "-test"}), 0);
    // Entry 0 is the requested sample 2, and entry 1 is the first sample of the list.
    EXPECT_EQ(log.calls[0].fileOutput, 0);
    EXPECT_EQ(log.calls[1].fileOutput, 1);
    EXPECT_TRUE(fileExists("result.txt"));
}

TEST_F(SampleRuns, OutputFileIsUsedForEverySample) {
    const std::string path = scratch.path() + "/mine.txt";
    writeFile(path, "kept\n");
    // The three runs share one log and one file: 1 + 8 + 1 = 10 calls, whose lines must follow
    // "kept" in run order.
    EXPECT_EQ(run({"-spekt", "5", "-o", path}), 0);
    EXPECT_EQ(run({"-o", path, "-test"}), 0);
    EXPECT_EQ(run({"-benchmark_spekt", "-o", path, "-X", "16"}), 0);
    for (const SampleCall& call : log.calls) {
        EXPECT_EQ(call.fileOutput, 1) << call.number;
        EXPECT_TRUE(call.hasFile) << call.number;
    }
    std::string expected = "kept\nsample 5\n";
    for (uint64_t n : kDefaultList) expected += "sample " + std::to_string(n) + "\n";
    expected += "sample 200\n";
    EXPECT_EQ(readFile(path), expected);
    // With -o given, even the list that -test asks for stays out of result.txt.
    EXPECT_FALSE(fileExists("result.txt"));
}

TEST_F(SampleRuns, FirstFailureEndsTheRunWithItsCode) {
    log.failingNumber = 3;
    log.failure = 4031;
    EXPECT_EQ(run({}), 4031);
    // Sample 3 is third in the default list, so 4 to 8 must not be reached.
    EXPECT_EQ(numbers(), (std::vector<uint64_t>{0, 1, 3}));

    log.calls.clear();
    log.failingNumber = 7;
    log.failure = 2004;
    // A failing requested sample also cancels the list after it; otherwise 0 would follow 7 in the
    // log.
    EXPECT_EQ(run({"-spekt", "7", "-test"}), 2004);
    EXPECT_EQ(numbers(), (std::vector<uint64_t>{7}));
}

// The failure is named on standard error with the suite's text for its own codes and the
// library's text for the library's.
TEST_F(SampleRuns, FailureIsExplainedOnStandardError) {
    struct Case {
        ResultCode failure;
        const char* message;
    };
    const Case cases[] = {
        {4049, "Sample 5 failed with result code 4049: clReleaseCommandQueue failed\n"},
        {1011, "Sample 5 failed with result code 1011: image file missing\n"},
        {2004, "Sample 5 failed with result code 2004: no buffer at dispatch\n"},
    };
    for (const Case& c : cases) {
        log.failingNumber = 5;
        log.failure = c.failure;
        // Standard error is captured around run, which captures standard output separately, so the
        // message is compared alone. The log needs no clearing because this test does not read it.
        testing::internal::CaptureStderr();
        run({"-spekt", "5"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST_F(SampleRuns, DeviceIndexReachesTheSession) {
    EXPECT_EQ(run({"-spekt", "9", "-d", "3"}), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].deviceIndex, 3u);
}

TEST_F(SampleRuns, UserSystemFromTheOptions) {
    EXPECT_EQ(run({"-benchmark_spekt", "-X", "100"}), 0);
    // Options come in a different order from the expected fields, with the valueless -load and
    // -save among them, so the result must not depend on their position.
    EXPECT_EQ(run({"-load", "-DCT", "2", "-R2C", "1", "-N", "7", "-B", "3", "-P", "1", "-Z", "5", "-Y", "8", "-X",
                   "64", "-save", "-benchmark_spekt"}),
              0);
    ASSERT_EQ(log.calls.size(), 2u);
    struct Expected {
        uint64_t number;
        UserSystemParams params;
    };
    // The second row has -P 1, which shows up twice: in the sample number, 200 + 1 = 201, and in
    // the parameters. Both valueless options are stored as 1.
    const Expected expected[] = {
        {200, {100, 1, 1, 0, 1, 1, 0, 0, 0, 0}},  // defaults besides X
        {201, {64, 8, 5, 1, 3, 7, 1, 2, 1, 1}},
    };
    for (size_t i = 0; i < 2; i++) {
        const SampleCall& call = log.calls[i];
        const UserSystemParams& want = expected[i].params;
        EXPECT_EQ(call.number, expected[i].number);
        // Guards the comparisons below: without parameters, call.params would hold just the
        // recorder's zeros.
        ASSERT_TRUE(call.hasParams);
        EXPECT_EQ(call.params.X, want.X);
        EXPECT_EQ(call.params.Y, want.Y);
        EXPECT_EQ(call.params.Z, want.Z);
        EXPECT_EQ(call.params.P, want.P);
        EXPECT_EQ(call.params.B, want.B);
        EXPECT_EQ(call.params.N, want.N);
        EXPECT_EQ(call.params.R2C, want.R2C);
        EXPECT_EQ(call.params.DCT, want.DCT);
        EXPECT_EQ(call.params.save, want.save);
        EXPECT_EQ(call.params.load, want.load);
    }
}

}  // namespace
