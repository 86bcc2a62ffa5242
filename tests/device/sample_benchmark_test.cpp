// The benchmark template on tiny injected lists: the same code path as the samples, with lists
// short enough for the device tests. What it prints, what it scores, the image file that run 0
// writes and runs 1 and 2 read, and how a failing system is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/sample_session.h"
#include "common/scratch_directory.h"
#include "sample_benchmark.h"
#include "suite_result_codes.h"

namespace {

constexpr uint64_t kTooManyDimensions = 5;  // refused by the library with 7, whatever it supports

// A member as the sample table has it, aiming at a few pairs per run instead of gigabytes: the
// iteration rule itself is checked without a device.
BenchmarkMember quick(const BenchmarkMember& member) {
    BenchmarkMember copy = member;
    copy.iterationBytes = 4096;
    return copy;
}

uint64_t deviceVendor(cl_device_id device) {
    cl_uint vendor = 0;
    clGetDeviceInfo(device, CL_DEVICE_VENDOR_ID, sizeof(vendor), &vendor, nullptr);
    return vendor;
}

BenchmarkSystem oneD(uint64_t n, uint64_t batch) { return {{n, 1, 1}, 1, batch}; }

std::string failureLine(const std::string& system, ResultCode code) {
    return system + " failed with result code " + std::to_string(code) + ": " + suiteResultText(code) + "\n";
}

std::string printedLine(const BenchmarkMember& member, const BenchmarkSystem& s, const BenchmarkSystemResult& r) {
    testing::internal::CaptureStdout();
    printBenchmarkLine({0, nullptr}, member, s, r);
    return testing::internal::GetCapturedStdout();
}

// Runs inside a fresh directory, where the image file goes.
class BenchmarkTemplate : public SampleSessionTest {
protected:
    void SetUp() override {
        SampleSessionTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(scratch.ready());
    }

    ResultCode run(const BenchmarkMember& member, const std::vector<BenchmarkSystem>& systems, SampleOutput out = {0, nullptr}) {
        results.assign(systems.size(), BenchmarkSystemResult{});
        for (BenchmarkSystemResult& r : results) r.code = ~0u;  // marks a system that did not run
        BenchmarkSample sample = {number, &member, 0};
        testing::internal::CaptureStdout();
        ResultCode code = runBenchmarkSystems(&session, out, sample, systems.data(), systems.size(), results.data());
        printed = testing::internal::GetCapturedStdout();
        return code;
    }

    std::string header(const BenchmarkMember& member) { return std::to_string(number) + " - " + member.title + "\n"; }

    ScratchDirectory scratch;
    uint64_t number = 0;
    std::vector<BenchmarkSystemResult> results;
    std::string printed;
};

TEST_F(BenchmarkTemplate, TinyListPrintsItsLinesScoreAndImageFile) {
    const BenchmarkMember member = quick(kBenchmarkBatchedSingle);
    std::vector<BenchmarkSystem> systems = {oneD(16, 4), oneD(8, 8), oneD(16, 2)};
    ASSERT_EQ(run(member, systems), kResultSuccess) << printed;

    std::string expected = header(member);
    double scoreSum = 0;
    for (size_t i = 0; i < systems.size(); i++) {
        const BenchmarkSystemResult& r = results[i];
        ASSERT_EQ(r.code, kResultSuccess) << i;
        EXPECT_EQ(r.bufferBytes, 8 * systems[i].length[0] * systems[i].batch);
        EXPECT_EQ(r.iterations, benchmarkIterations(member.iterationBytes, r.bufferBytes, deviceVendor(env->device)));
        EXPECT_EQ(r.kernelPasses, 4u) << "one kernel, read and written in both directions";
        for (double t : r.times) EXPECT_GT(t, 0) << i;
        // Run 0 compiled and saved the image; runs 1 and 2 loaded the file it wrote.
        EXPECT_GT(r.savedImageBytes, 0u) << i;
        EXPECT_EQ(r.loadedImageBytes[0], 0u) << i;
        EXPECT_EQ(r.loadedImageBytes[1], r.savedImageBytes) << i;
        EXPECT_EQ(r.loadedImageBytes[2], r.savedImageBytes) << i;
        if (i == 0) continue;  // the warm-up is neither printed nor scored
        expected += printedLine(member, systems[i], r);
        scoreSum += benchmarkFigures(member, r).scoreTerm;
    }
    expected += "Benchmark score Spekt: " + std::to_string(static_cast<uint64_t>(scoreSum / 2)) + "\n";
    EXPECT_EQ(printed, expected);

    struct stat info;
    ASSERT_EQ(stat(kBenchmarkImageFile, &info), 0) << "the image file stays in the working directory";
    EXPECT_EQ(static_cast<uint64_t>(info.st_size), results.back().savedImageBytes);
}

TEST_F(BenchmarkTemplate, LinesGoToTheResultFileToo) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(run(quick(kBenchmarkBatchedSingle), {oneD(8, 2), oneD(8, 2)}, {1, file}), kResultSuccess) << printed;
    std::string written(printed.size() + 1, '\0');
    rewind(file);
    written.resize(fread(&written[0], 1, written.size(), file));
    fclose(file);
    EXPECT_EQ(written, printed);
}

TEST_F(BenchmarkTemplate, MultidimensionalSystemsCountTheKernelsOfEveryAxis) {
    number = 3;
    const BenchmarkMember member = quick(kBenchmarkMultidimensional);
    std::vector<BenchmarkSystem> systems = {{{8, 8, 1}, 2, 1}, {{8, 4, 2}, 3, 1}};
    ASSERT_EQ(run(member, systems), kResultSuccess) << printed;
    EXPECT_EQ(results[0].kernelPasses, 8u);
    EXPECT_EQ(results[1].kernelPasses, 12u);
    EXPECT_EQ(printed.find(header(member) + "Spekt System: 8x4x2 Buffer: 0 MB avg_time_per_step: "), 0u) << printed;
}

// The failing system says which it is and why; the others still run; no score is made up; the
// sample's status is the failure.
TEST_F(BenchmarkTemplate, FailingSystemIsReportedAndTheOthersRun) {
    const BenchmarkMember member = quick(kBenchmarkBatchedSingle);
    std::vector<BenchmarkSystem> systems = {oneD(8, 2), {{8, 1, 1}, kTooManyDimensions, 1}, oneD(16, 1)};
    EXPECT_EQ(run(member, systems), kResultTooManyDimensions) << printed;
    ASSERT_EQ(results[1].code, kResultTooManyDimensions);
    ASSERT_EQ(results[2].code, kResultSuccess);
    std::string expected = header(member) + failureLine("Spekt System: 3 8x1", kResultTooManyDimensions) +
                           printedLine(member, systems[2], results[2]) +
                           "Benchmark score Spekt: none, 1 of 2 systems failed\n";
    EXPECT_EQ(printed, expected);
}

// A refused warm-up means the member itself is refused: the sample stops with that code.
TEST_F(BenchmarkTemplate, RefusedWarmUpStopsTheSample) {
    number = 120;
    BenchmarkSample sample = {number, &kBenchmarkCosineSingle, 2};
    std::vector<BenchmarkSystem> systems = {{{8, 8, 1}, kTooManyDimensions, 1}, {{8, 8, 1}, 2, 1}};
    results.assign(2, BenchmarkSystemResult{});
    results[1].code = ~0u;
    testing::internal::CaptureStdout();
    ResultCode code = runBenchmarkSystems(&session, {0, nullptr}, sample, systems.data(), 2, results.data());
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, kResultTooManyDimensions);
    EXPECT_EQ(printed, "120 - Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in single precision\n" +
                           failureLine("Spekt System: 8x8x1 (warm-up)", kResultTooManyDimensions));
    EXPECT_EQ(results[1].code, ~0u) << "nothing runs after a refused warm-up";
}

// Run 0 cannot write the image file: the system fails with 1015 instead of loading a stale file.
TEST_F(BenchmarkTemplate, UnwritableImageFileFailsTheSystem) {
    ASSERT_EQ(mkdir(kBenchmarkImageFile, 0700), 0);
    EXPECT_EQ(run(quick(kBenchmarkBatchedSingle), {oneD(8, 2), oneD(8, 2)}), kResultImageFileNotWritten);
    EXPECT_NE(printed.find(failureLine("Spekt System: 3 8x2 (warm-up)", kResultImageFileNotWritten)),
              std::string::npos)
        << printed;
}

}  // namespace
