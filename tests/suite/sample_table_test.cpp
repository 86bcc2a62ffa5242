// The sample table and the help text that lists its rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sample_benchmark.h"
#include "sample_table.h"
#include "suite/program_runner.h"

namespace {

// The sample lines of "-h": those between the "-spekt" line and the user-defined benchmark's.
std::vector<std::string> helpSampleLines() {
    // Runs the program with "-h" and cuts its output between two marker lines. If a marker is
    // missing or they are out of order, the list comes back empty and the comparison with the
    // table fails.
    ScratchFolder folder;
    ProgramRun run = runProgram({"-h"}, folder.path());
    std::vector<std::string> lines;
    size_t start = run.out.find("\t-spekt X: launch Spekt sample X:\n");
    size_t end = run.out.find("\t-benchmark_spekt:");
    if (start == std::string::npos || end == std::string::npos || end < start) return lines;
    // Steps past the heading's own newline to the first sample line. The loop then moves line by
    // line until it reaches the second marker.
    start = run.out.find('\n', start) + 1;
    while (start < end) {
        size_t next = run.out.find('\n', start) + 1;
        // The length includes the newline, as the expected strings do.
        lines.push_back(run.out.substr(start, next - start));
        start = next;
    }
    return lines;
}

TEST(SampleTable, NoNumberHasTwoRows) {
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    std::set<uint64_t> numbers;
    // insert reports false in second when the number is already in the set.
    for (size_t i = 0; i < count; i++) EXPECT_TRUE(numbers.insert(rows[i].number).second) << rows[i].number;
}

TEST(SampleTable, HelpOffersEveryRowButTheUserBenchmarkInTableOrder) {
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    std::vector<std::string> expected;
    std::set<uint64_t> unlisted;
    for (size_t i = 0; i < count; i++) {
        // A row without help text must be one of the user benchmark's numbers, checked below.
        if (rows[i].help != nullptr)
            expected.push_back("\t\t" + std::to_string(rows[i].number) + " - " + rows[i].help + "\n");
        else
            unlisted.insert(rows[i].number);
    }
    EXPECT_EQ(helpSampleLines(), expected);
    // The user-defined benchmark is 200 + the precision "-P" (0 to 3) and has its own help lines.
    EXPECT_EQ(unlisted, (std::set<uint64_t>{200, 201, 202, 203}));
}

TEST(SampleTable, RowsServeAtMostOneWayAndCosineTypesFollowTheNumber) {
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    for (size_t i = 0; i < count; i++) {
        const SampleRow& row = rows[i];
        // Each comparison counts as 0 or 1. A row with none of the four set also passes.
        int ways = (row.plain != nullptr) + (row.benchmark != nullptr) + (row.precision != nullptr) + (row.user != nullptr);
        EXPECT_LE(ways, 1) << row.number;
        bool cosineNumber = row.number >= 110 && row.number <= 141;
        if (cosineNumber) {
            // The tens digit is the type: 121 / 10 = 12, and 12 % 10 = 2.
            EXPECT_EQ(row.cosineType, row.number / 10 % 10) << row.number;  // 1t0 / 1t1
            ASSERT_NE(row.benchmark, nullptr) << row.number;
            EXPECT_EQ(row.benchmark->kind, BenchmarkKind::Cosine) << row.number;
        } else {
            EXPECT_EQ(row.cosineType, 0u) << row.number;
        }
        bool userNumber = row.number >= 200 && row.number <= 203;
        // Checked in one direction: a row outside 200 to 203 must have no user entry, but nothing
        // is demanded of those inside.
        if (!userNumber) {
            EXPECT_EQ(row.user, nullptr) << row.number;
        }
    }
}

TEST(SampleTable, UnknownNumbersRunNothing) {
    GpuSession session = {};
    for (uint64_t number : {9ull, 10ull, 19ull, 204ull, 999ull, 1004ull, ~0ull}) {
        EXPECT_EQ(findSampleRow(number), nullptr) << number;
        // An unknown number yields 0, the same value as success, so a caller cannot detect it from
        // the result.
        EXPECT_EQ(runTableSample(number, &session, 0, nullptr, nullptr), 0u) << number;
    }
}

}  // namespace
