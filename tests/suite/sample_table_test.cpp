// The sample table against the numbers the help text offers.
#include <gtest/gtest.h>

#include <set>

#include "sample_table.h"

namespace {

// Every number listed by "-h", plus the user-defined benchmark's 200 + precision.
const uint64_t kOfferedNumbers[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,    11,   12,   13,   14,
                                    15,  16,  17,  18,  50,  51,  52,  110, 111,  120,  121,  130,  131,
                                    140, 141, 200, 201, 202, 1000, 1001, 1002, 1003};

TEST(SampleTable, EveryOfferedNumberHasOneRow) {
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    std::set<uint64_t> numbers;
    for (size_t i = 0; i < count; i++) EXPECT_TRUE(numbers.insert(rows[i].number).second) << rows[i].number;
    EXPECT_EQ(numbers, std::set<uint64_t>(std::begin(kOfferedNumbers), std::end(kOfferedNumbers)));
}

TEST(SampleTable, RowsServeAtMostOneWayAndCosineTypesFollowTheNumber) {
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    for (size_t i = 0; i < count; i++) {
        const SampleRow& row = rows[i];
        int ways = (row.plain != nullptr) + (row.cosine != nullptr) + (row.user != nullptr);
        EXPECT_LE(ways, 1) << row.number;
        bool cosineNumber = row.number >= 110 && row.number <= 141;
        if (cosineNumber) {
            EXPECT_EQ(row.cosineType, row.number / 10 % 10) << row.number;  // 1t0 / 1t1
        } else {
            EXPECT_EQ(row.cosine, nullptr) << row.number;
        }
        bool userNumber = row.number >= 200 && row.number <= 202;
        if (!userNumber) {
            EXPECT_EQ(row.user, nullptr) << row.number;
        }
    }
}

TEST(SampleTable, UnknownNumbersRunNothing) {
    GpuSession session = {};
    for (uint64_t number : {9ull, 10ull, 19ull, 203ull, 999ull, 1004ull, ~0ull}) {
        EXPECT_EQ(findSampleRow(number), nullptr) << number;
        EXPECT_EQ(runTableSample(number, &session, 0, nullptr, nullptr), 0u) << number;
    }
}

}  // namespace
