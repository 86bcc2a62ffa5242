// The samples' pseudo-random inputs stay in [-1, 1] and fill it, whatever the range of the C
// library's generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sample_inputs.h"

namespace {

// Draws 20000 values from each of two generators, keeps the extremes and one running sum, and
// checks bounds, reach and mean at the end. A second test pins the size of a complex element for
// four precisions.
TEST(SampleInputs, RandomValuesSpanMinusOneToOne) {
    const int draws = 20000;
    double lowSingle = 1, highSingle = -1, lowDouble = 1, highDouble = -1, sum = 0;
    for (int i = 0; i < draws; i++) {
        float s = randomSingle();
        double d = randomDouble();
        lowSingle = std::min<double>(lowSingle, s);
        highSingle = std::max<double>(highSingle, s);
        lowDouble = std::min(lowDouble, d);
        highDouble = std::max(highDouble, d);
        sum += s + d;
    }
    EXPECT_GE(lowSingle, -1.0);
    EXPECT_LE(highSingle, 1.0);
    EXPECT_GE(lowDouble, -1.0);
    EXPECT_LE(highDouble, 1.0);
    EXPECT_LT(lowSingle, -0.99);
    EXPECT_GT(highSingle, 0.99);
    EXPECT_LT(lowDouble, -0.99);
    EXPECT_GT(highDouble, 0.99);
    // Each pass adds two draws, so the mean divides by 2 * 20000 = 40000.
    EXPECT_LT(std::abs(sum / (2 * draws)), 0.05) << "centred on zero";
}

TEST(SampleInputs, ElementBytesPerPrecision) {
    // A complex element holds two components, so single precision gives 2 * 4 = 8 bytes.
    EXPECT_EQ(complexElementBytes(kSampleSingle), 8u);
    EXPECT_EQ(complexElementBytes(kSampleDouble), 16u);
    EXPECT_EQ(complexElementBytes(kSampleHalf), 4u);
    EXPECT_EQ(complexElementBytes(kSampleDoubleDouble), 32u);
}

}  // namespace
