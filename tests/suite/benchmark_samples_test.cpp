// The benchmark samples without a device: their lists of systems, buffer sizes, iteration
// counts, headers, result lines and score.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sample_benchmark.h"
#include "sample_run.h"
#include "sample_table.h"

namespace {

// No file is given, so the tests judge the printers by captured standard output alone.
const SampleOutput kConsoleOnly = {0, nullptr};

TEST(BenchmarkSamples, ListsHaveTheirLengthsAndWarmUps) {
    struct Case {
        const BenchmarkMember* member;
        // The sweeps show how the count arises: one warm-up plus the lengths 2 to 4096 make 1 +
        // 4095 = 4096 systems, and the cubes 2 to 512 make 1 + 511 = 512.
        size_t systems;  // warm-up included
        // The first entry is the warm-up and the second is the first measured system, so checking
        // both catches a missing warm-up as well as a wrong start.
        BenchmarkSystem first, second, last;
    };
    // In the batched rows, length times batch is constant: 4096 * 32768 = 8 * 2^24 = 2^27 elements
    // in single and half precision, and 2048 * 32768 = 2^26 in double, where an element takes
    // twice the bytes of a single.
    const Case cases[] = {
        {&kBenchmarkBatchedSingle, 26, {{4096, 1, 1}, 1, 32768}, {{8, 1, 1}, 1, 1 << 24}, {{1 << 27, 1, 1}, 1, 1}},
        {&kBenchmarkBatchedDouble, 24, {{2048, 1, 1}, 1, 32768}, {{8, 1, 1}, 1, 1 << 23}, {{1 << 25, 1, 1}, 1, 2}},
        {&kBenchmarkBatchedHalf, 25, {{4096, 1, 1}, 1, 32768}, {{8, 1, 1}, 1, 1 << 24}, {{1 << 26, 1, 1}, 1, 2}},
        {&kBenchmarkKeepUploadOrder, 26, {{4096, 1, 1}, 1, 32768}, {{8, 1, 1}, 1, 1 << 24}, {{1 << 27, 1, 1}, 1, 1}},
        {&kBenchmarkMultidimensional, 39, {{1024, 1024, 1}, 2, 1}, {{720, 480, 1}, 2, 1}, {{512, 512, 512}, 3, 1}},
        {&kBenchmarkZeroPadding, 39, {{1024, 1024, 1}, 2, 1}, {{720, 480, 1}, 2, 1}, {{512, 512, 512}, 3, 1}},
        {&kBenchmarkRealToComplex, 24, {{1024, 1024, 1}, 2, 1}, {{64, 64, 1}, 2, 1}, {{4096, 512, 8}, 3, 1}},
        {&kBenchmarkBluesteinSingle, 54, {{1024, 1024, 1}, 2, 1}, {{17, 17, 1}, 2, 1}, {{7727, 7727, 1}, 2, 1}},
        {&kBenchmarkBluesteinDouble, 54, {{1024, 1024, 1}, 2, 1}, {{17, 17, 1}, 2, 1}, {{7727, 7727, 1}, 2, 1}},
        {&kBenchmarkCosineSingle, 36, {{512, 256, 1}, 2, 1}, {{720, 480, 1}, 2, 1}, {{512, 512, 512}, 3, 1}},
        {&kBenchmarkCosineDouble, 32, {{512, 256, 1}, 2, 1}, {{720, 480, 1}, 2, 1}, {{512, 512, 256}, 3, 1}},
        {&kBenchmarkSweepSingle, 4096, {{4096, 1, 1}, 1, 32768}, {{2, 1, 1}, 1, 1 << 26}, {{4096, 1, 1}, 1, 32768}},
        {&kBenchmarkSweepDouble, 4096, {{4096, 1, 1}, 1, 16384}, {{2, 1, 1}, 1, 1 << 25}, {{4096, 1, 1}, 1, 16384}},
        {&kBenchmarkSweepHalf, 4096, {{4096, 1, 1}, 1, 32768}, {{2, 1, 1}, 1, 1 << 26}, {{4096, 1, 1}, 1, 32768}},
        {&kBenchmarkSweepCubes, 512, {{512, 512, 512}, 3, 1}, {{2, 2, 2}, 3, 1}, {{512, 512, 512}, 3, 1}},
    };
    for (const Case& c : cases) {
        BenchmarkList list = c.member->systems();
        // Stops before the indexing below, which needs at least two systems in the list.
        ASSERT_EQ(list.size(), c.systems) << c.member->title;
        const BenchmarkSystem* want[] = {&c.first, &c.second, &c.last};
        const BenchmarkSystem* got[] = {&list[0], &list[1], &list.back()};
        // The k in a failure message names the position: 0 is the warm-up, 1 the first measured
        // system and 2 the last.
        for (int k = 0; k < 3; k++) {
            for (int a = 0; a < 3; a++) EXPECT_EQ(got[k]->length[a], want[k]->length[a]) << c.member->title << " " << k;
            EXPECT_EQ(got[k]->dimensions, want[k]->dimensions) << c.member->title << " " << k;
            EXPECT_EQ(got[k]->batch, want[k]->batch) << c.member->title << " " << k;
        }
    }
}

// The 1-D lists keep the element budget; the sweep's batch is a power of two.
TEST(BenchmarkSamples, BatchesFillTheBudget) {
    // Power-of-two lengths divide the budget exactly, so equality holds for the warm-up too.
    for (const BenchmarkSystem& s : kBenchmarkBatchedSingle.systems()) EXPECT_EQ(s.length[0] * s.batch, 1u << 27);
    for (const BenchmarkSystem& s : kBenchmarkSweepSingle.systems()) {
        uint64_t elements = s.length[0] * s.batch;
        EXPECT_LE(elements, 1u << 27) << s.length[0];
        // Together with the check above this makes the batch the largest power of two that fits.
        // Length 3 gets 2^25, since 3 * 2^25 is about 101 million elements, under the budget of
        // about 134 million, and twice that would exceed it.
        EXPECT_GT(2 * elements, 1u << 27) << s.length[0];
        // Clearing the lowest set bit leaves zero only for a power of two. A batch of 0 would pass
        // here too, but the check above rejects it.
        EXPECT_EQ(s.batch & (s.batch - 1), 0u) << s.length[0];
    }
}

// Table A: the video sizes, the 2-D ladder 64x64 ... 16384x8192, the 3-D ladder 16^3 ... 512^3.
TEST(BenchmarkSamples, TableAInOrder) {
    BenchmarkList list = kBenchmarkMultidimensional.systems();
    std::string text;
    // Unused axes print as 1, so a 2-D system ends in x1 and can't be mistaken for a 3-D one.
    for (const BenchmarkSystem& s : list)
        text += std::to_string(s.length[0]) + "x" + std::to_string(s.length[1]) + "x" + std::to_string(s.length[2]) + " ";
    // One string comparison covers the lengths, the order and the number of systems at once.
    EXPECT_EQ(text,
              "1024x1024x1 720x480x1 1280x720x1 1920x1080x1 2560x1440x1 3840x2160x1 7680x4320x1 64x64x1 128x64x1 "
              "128x128x1 256x128x1 256x256x1 512x256x1 512x512x1 1024x512x1 1024x1024x1 2048x1024x1 2048x2048x1 "
              "4096x2048x1 4096x4096x1 8192x4096x1 8192x8192x1 16384x8192x1 16x16x16 32x16x16 32x32x16 32x32x32 "
              "64x32x32 64x64x32 64x64x64 128x64x64 128x128x64 128x128x128 256x128x128 256x256x128 256x256x256 "
              "512x256x256 512x512x256 512x512x512 ");
}

TEST(BenchmarkSamples, BufferBytesByKind) {
    // 1000 * 3 * 2 = 6000 elements. The three lengths differ, so an axis left out or counted twice
    // changes the result.
    BenchmarkSystem s = {{1000, 3, 2}, 3, 1};
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkMultidimensional, s), 8u * 6000);
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkBluesteinDouble, s), 16u * 6000);
    // A real input of 1000 needs only 1000 / 2 + 1 = 501 complex values along the first axis; the
    // other two axes stay full, 3 * 2 = 6.
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkRealToComplex, s), 8u * 501 * 6);
    // Cosine transforms work on real numbers, so an element has 4 bytes in single precision, half
    // of a complex one.
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkCosineSingle, s), 4u * 6000);
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkCosineDouble, s), 8u * 6000);
    BenchmarkSystem batched = {{64, 1, 1}, 1, 10};
    // The batch multiplies the size, 64 * 10 = 640 elements, and a half-precision complex number
    // takes 4 bytes.
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkBatchedHalf, batched), 4u * 640);
    EXPECT_EQ(benchmarkBufferBytes(kBenchmarkSweepDouble, batched), 16u * 640);
}

TEST(BenchmarkSamples, IterationsAimAtTheDataAndObeyTheVendorRule) {
    // 12 GiB, as a double because the aim is passed as one.
    const double twelve = 3.0 * 4294967296.0;
    struct Case {
        double aim;
        uint64_t bytes, vendor, iterations;
    };
    // The count is the aim divided by the buffer size, 12 GiB / 1 GiB = 12, and vendor 0x8086 gets
    // a quarter of it, 3. The cap of 1000 applies before the quartering, which is why 256 bytes
    // give 250 there. The minimum of one applies last: 4 GiB / 2 GiB = 2, a quarter of that would
    // be 0, and 1 is returned.
    const Case cases[] = {
        {twelve, 1ull << 30, 0x1002, 12}, {twelve, 1ull << 30, 0x8086, 3},  // 2^27 complex singles
        {twelve, 256, 0x10de, 1000},      {twelve, 256, 0x8086, 250},       // capped
        {4294967296.0, 3ull << 30, 0, 1}, {4294967296.0, 1ull << 33, 0, 1}, // at least one
        {4294967296.0, 1ull << 31, 0x8086, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(benchmarkIterations(c.aim, c.bytes, c.vendor), c.iterations) << c.bytes << " " << c.vendor;
}

// Every benchmark row of the sample table prints its member's header with the row's number.
TEST(BenchmarkSamples, HeadersCarryTheRowNumber) {
    struct Case {
        uint64_t number;
        const char* header;
    };
    const Case cases[] = {
        {0, "0 - Spekt FFT + iFFT C2C benchmark 1D batched in single precision\n"},
        {1, "1 - Spekt FFT + iFFT C2C benchmark 1D batched in double precision LUT\n"},
        {2, "2 - Spekt FFT + iFFT C2C benchmark 1D batched in half precision\n"},
        {3, "3 - Spekt FFT + iFFT C2C multidimensional benchmark in single precision\n"},
        {4, "4 - Spekt FFT + iFFT C2C multidimensional benchmark in single precision, native zeropadding\n"},
        {5, "5 - Spekt FFT + iFFT C2C benchmark 1D batched in single precision, no reshuffling\n"},
        {6, "6 - Spekt FFT + iFFT R2C/C2R benchmark\n"},
        {7, "7 - Spekt FFT + iFFT C2C Bluestein benchmark in single precision\n"},
        {8, "8 - Spekt FFT + iFFT C2C Bluestein benchmark in double precision\n"},
        {110, "110 - Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in single precision\n"},
        {111, "111 - Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in double precision\n"},
        {120, "120 - Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in single precision\n"},
        {121, "121 - Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in double precision\n"},
        {130, "130 - Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in single precision\n"},
        {131, "131 - Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in double precision\n"},
        {140, "140 - Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in single precision\n"},
        {141, "141 - Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in double precision\n"},
        {1000, "1000 - Spekt FFT + iFFT C2C benchmark 1D batched in single precision: all supported systems from 2 to "
               "4096\n"},
        {1001, "1001 - Spekt FFT + iFFT C2C benchmark 1D batched in double precision: all supported systems from 2 to "
               "4096\n"},
        {1002, "1002 - Spekt FFT + iFFT C2C benchmark 1D batched in half precision: all supported systems from 2 to "
               "4096\n"},
        {1003, "1003 - Spekt FFT + iFFT C2C multidimensional benchmark in single precision: all supported cubes from 2 "
               "to 512\n"},
    };
    size_t rows = 0;
    const SampleRow* all = sampleRows(&rows);
    size_t benchmarkRows = 0;
    // The comparison with nullptr adds 1 for each row that has a benchmark member.
    for (size_t i = 0; i < rows; i++) benchmarkRows += all[i].benchmark != nullptr;
    // Ties the list above to the sample table, so a benchmark row added there without a header
    // here fails the test.
    EXPECT_EQ(benchmarkRows, sizeof(cases) / sizeof(cases[0]));
    for (const Case& c : cases) {
        const SampleRow* row = findSampleRow(c.number);
        // These two assertions guard the dereferences that follow, as a number may have no row and
        // a row may have no benchmark.
        ASSERT_NE(row, nullptr) << c.number;
        ASSERT_NE(row->benchmark, nullptr) << c.number;
        // The number and the cosine type come from the table row, not from the case, so a row with
        // the wrong type prints the wrong DCT number and fails.
        BenchmarkSample sample = {row->number, row->benchmark, row->cosineType};
        testing::internal::CaptureStdout();
        printBenchmarkHeader(kConsoleOnly, sample);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.header);
    }
}

// Times 1, 2 and 3 ms: mean 2, deviation sqrt(2/3); 3 MiB move 3 / 1.024 units per pass.
BenchmarkSystemResult madeUpResult() {
    // Clears the fields that are not set below, so the figures depend only on the values given
    // here.
    BenchmarkSystemResult r = {};
    r.bufferBytes = 3u << 20;
    r.iterations = 12;
    r.kernelPasses = 8;
    r.times[0] = 1;
    r.times[1] = 2;
    r.times[2] = 3;
    return r;
}

// The cases cover the ways a system is written: the batched lists print the base-2 logarithm of
// the length, 12 for 4096, then length x batch; the multidimensional list prints its lengths; the
// sweep prints length and batch; the cubes print one edge.
TEST(BenchmarkSamples, LineFormats) {
    struct Case {
        const BenchmarkMember* member;
        BenchmarkSystem system;
        const char* line;
    };
    // The benchmark number is 3072 KiB / 2 ms = 1536 in single precision, halved to 768 in double
    // and doubled to 3072 in half, so the precisions compare by elements moved.
    const Case cases[] = {
        {&kBenchmarkBatchedSingle, {{4096, 1, 1}, 1, 96},
         "Spekt System: 12 4096x96 Buffer: 3 MB avg_time_per_step: 2.000 ms std_error: 0.816 num_iter: 12 benchmark: "
         "1536 bandwidth: 11.7\n"},
        {&kBenchmarkBatchedDouble, {{4096, 1, 1}, 1, 48},
         "Spekt System: 12 4096x48 Buffer: 3 MB avg_time_per_step: 2.000 ms std_error: 0.816 num_iter: 12 benchmark: "
         "768 bandwidth: 11.7\n"},
        {&kBenchmarkMultidimensional, {{512, 384, 2}, 3, 1},
         "Spekt System: 512x384x2 Buffer: 3 MB avg_time_per_step: 2.000 ms std_error: 0.816 num_iter: 12 benchmark: "
         "1536 bandwidth: 11.7\n"},
        {&kBenchmarkSweepHalf, {{768, 1, 1}, 1, 1024},
         "Spekt System: 768 1024 Buffer: 3 MB avg_time_per_step: 2.000 ms std_error: 0.816 num_iter: 12 benchmark: "
         "3072 scaled_bandwidth: 5.9 device_bandwidth: 11.7\n"},
        {&kBenchmarkSweepCubes, {{128, 128, 128}, 3, 1},
         "Spekt System: 128 Buffer: 3 MB avg_time_per_step: 2.000 ms std_error: 0.816 num_iter: 12 benchmark: 1536 "
         "scaled_bandwidth: 5.9 device_bandwidth: 11.7\n"},
    };
    // One result serves all rows, so the buffer size in a line comes from the result and not from
    // the system: the 128 cube would take 16 MiB in single precision, yet its line says 3 MB.
    BenchmarkSystemResult r = madeUpResult();
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        printBenchmarkLine(kConsoleOnly, *c.member, c.system, r);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.member->title;
    }
}

TEST(BenchmarkSamples, FiguresOfAResult) {
    BenchmarkFigures f = benchmarkFigures(kBenchmarkBatchedHalf, madeUpResult());
    EXPECT_DOUBLE_EQ(f.spread.mean, 2);
    // The squared distances 1, 0 and 1 are divided by the three samples, not by two, which gives
    // 0.816, the value printed as std_error.
    EXPECT_DOUBLE_EQ(f.spread.deviation, sqrt(2.0 / 3));
    // 3072 KiB over the mean of 2 ms, times 2 for half precision. The term stays a double, while
    // the printed benchmark number is an integer.
    EXPECT_DOUBLE_EQ(f.scoreTerm, 2 * 3072.0 / 2);
    EXPECT_EQ(f.benchmark, 3072u);
    // 3 MiB in one millisecond are 3 / 1.024 = 2.93 GiB per second; with 8 passes and a mean of 2
    // ms that makes 11.7.
    EXPECT_DOUBLE_EQ(f.bandwidth, 3 / 1.024 * 8 / 2);
    // The scaled figure counts 4 passes where the one above counts the 8 of the result, so here it
    // is half as large, 5.9.
    EXPECT_DOUBLE_EQ(f.scaledBandwidth, 3 / 1.024 * 4 / 2);
}

TEST(BenchmarkSamples, ScoreIsTheMeanTermOrSaysWhatFailed) {
    struct Case {
        double sum;
        uint64_t scored, failed;
        const char* line;
    };
    // The mean is cut off, not rounded: 3001.9 / 2 = 1500.95 prints 1500. Any failure withholds
    // the score, however many systems ran, and the second number then serves as the total in "3 of
    // 25".
    const Case cases[] = {
        {3001.9, 2, 0, "Benchmark score Spekt: 1500\n"},
        {25 * 99.99, 25, 0, "Benchmark score Spekt: 99\n"},
        {3001.9, 25, 3, "Benchmark score Spekt: none, 3 of 25 systems failed\n"},
        {0, 0, 0, ""},  // nothing scored, nothing printed
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        printBenchmarkScore(kConsoleOnly, c.sum, c.scored, c.failed);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.sum;
    }
}

// The first real failure decides; "not supported yet" (9) gives way to any other failure.
TEST(SampleStatus, FirstFailureButNotSupportedYetYields) {
    struct Case {
        // The status kept so far, the result of the next system, and the status to carry on with.
        ResultCode status, system, kept;
    };
    // A later success never clears a failure (7 then 0 stays 7), and a later real failure doesn't
    // replace an earlier one (4031 then 7 stays 4031). Only 9 is replaced, as in 9 then 4031.
    const Case cases[] = {{0, 0, 0}, {0, 9, 9}, {0, 4031, 4031}, {9, 0, 9},     {9, 9, 9},
                          {9, 4031, 4031}, {4031, 9, 4031}, {4031, 7, 4031}, {7, 0, 7}};
    for (const Case& c : cases) EXPECT_EQ(keepSampleStatus(c.status, c.system), c.kept) << c.status << " " << c.system;
}

TEST(SampleStatus, FailureLineNamesSystemAndCode) {
    testing::internal::CaptureStdout();
    printSystemFailure(kConsoleOnly, "Spekt System: 17x17x1", 9);
    // The line joins the caller's system text, the numeric code and the library's text for that
    // code, so a change to the text of code 9 has to be made here too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Spekt System: 17x17x1 failed with result code 9: operation not supported by this build of the library yet\n");
}

}  // namespace
