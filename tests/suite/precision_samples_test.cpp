// The precision tests without a device: their lists, headers, lines and error measures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "half_float.h"
#include "sample_inputs.h"
#include "sample_precision.h"
#include "sample_table.h"

namespace {

// With the file switch at 0 and no file, the printed text goes to standard output, where the tests
// capture it.
const SampleOutput kConsoleOnly = {0, nullptr};

// Joins the lengths within the dimension count, so {8, 3, 5, 1} with three dimensions gives 8x3x5.
std::string shapeOf(const PrecisionSystem& s) {
    std::string text;
    for (uint64_t a = 0; a < s.dimensions; a++) text += (a ? "x" : "") + std::to_string(s.length[a]);
    return text;
}

// Comparing text also compares the dimension count: "3" matches a one-dimensional system and not
// 3x8.
bool hasShape(const PrecisionList& list, const std::string& shape) {
    for (const PrecisionSystem& s : list)
        if (shapeOf(s) == shape) return true;
    return false;
}

// Trial division up to the square root; 0 and 1 are not primes.
bool isPrime(uint64_t n) {
    if (n < 2) return false;
    for (uint64_t d = 2; d * d <= n; d++)
        if (n % d == 0) return false;
    return true;
}

// Each factor is divided out completely, so what remains above 1 at the end is a prime larger than
// those found. For 4097, 17 leaves 241, the loop stops because 17 * 17 exceeds 241, and 241 is
// returned. An input of 1 gives 1.
uint64_t largestPrimeFactor(uint64_t n) {
    uint64_t largest = 1;
    for (uint64_t d = 2; d * d <= n; d++)
        while (n % d == 0) {
            largest = d;
            n /= d;
        }
    return n > 1 ? n : largest;
}

// Lengths beyond the dimension count are 1; the dimension count is that of the last length above 1.
TEST(PrecisionSamples, SystemsAreWellFormed) {
    const PrecisionMember* members[] = {&kPrecisionComplexSingle, &kPrecisionComplexDouble, &kPrecisionComplexHalf,
                                        &kPrecisionRadixSingle,   &kPrecisionRealSingle,    &kPrecisionCosineSingle};
    for (const PrecisionMember* member : members)
        for (const PrecisionSystem& s : member->systems()) {
            // These bounds are assertions because the dimension count indexes the four lengths
            // below.
            ASSERT_GE(s.dimensions, 1u) << member->title;
            ASSERT_LE(s.dimensions, 4u) << member->title;
            for (uint64_t a = s.dimensions; a < 4; a++) EXPECT_EQ(s.length[a], 1u) << member->title << shapeOf(s);
            // One-dimensional systems are exempt because length 1 is allowed there, as at the
            // start of the real list.
            if (s.dimensions > 1) {
                EXPECT_GT(s.length[s.dimensions - 1], 1u) << member->title << shapeOf(s);
            }
            // The limit is reached exactly: 512x512x512, 16384x8192 and 8x16777216 each hold 2^27
            // elements.
            EXPECT_LE(precisionElements(s), 1u << 27) << member->title << shapeOf(s);
        }
}

TEST(PrecisionSamples, ListPAndItsParts) {
    PrecisionList p = powerOfTwoPrecisionSystems();
    // The checked positions are the seams between runs of powers of two. Positions 0 to 21 have
    // room for 2^5 to 2^26, 22 to 43 for 8x2^3 to 8x2^24, 44 to 54 for the squares, and 56 to 62
    // for the cubes. The shape 8x8 occurs twice, at 22 and 44, so removing duplicates would shift
    // the later positions.
    ASSERT_EQ(p.size(), 63u);
    EXPECT_EQ(shapeOf(p[0]), "32");
    EXPECT_EQ(shapeOf(p[21]), "67108864");
    EXPECT_EQ(shapeOf(p[22]), "8x8");
    EXPECT_EQ(shapeOf(p[43]), "8x16777216");
    EXPECT_EQ(shapeOf(p[44]), "8x8");
    EXPECT_EQ(shapeOf(p[54]), "8192x8192");
    EXPECT_EQ(shapeOf(p[55]), "16384x8192");
    EXPECT_EQ(shapeOf(p[56]), "8x8x8");
    EXPECT_EQ(shapeOf(p[62]), "512x512x512");

    PrecisionList d = powerOfTwoPrecisionSystemsDouble();
    // 60 is 63 less the three systems of 2^27 elements named below.
    EXPECT_EQ(d.size(), 60u);
    for (const char* largest : {"8x16777216", "16384x8192", "512x512x512"}) EXPECT_FALSE(hasShape(d, largest));
    PrecisionList h = powerOfTwoPrecisionSystemsHalf();
    // 61 fits the loss of 2^25 and 2^26 alone; the long axis of 2^24 stays in one and two
    // dimensions.
    EXPECT_EQ(h.size(), 61u);
    EXPECT_TRUE(hasShape(h, "16777216"));
    EXPECT_FALSE(hasShape(h, "33554432"));
    EXPECT_TRUE(hasShape(h, "8x16777216"));
}

// List R keeps every radix, Rader and Bluestein primes, axes of two and three kernels, and 2-D,
// 3-D and 4-D systems, none of its small lengths a power of two.
TEST(PrecisionSamples, ListRKeepsTheTellingLengths) {
    PrecisionList r = radixPrecisionSystems();
    // Sets drop duplicates, so the counts below are of distinct lengths, and lengths come from
    // one-dimensional systems alone.
    std::set<uint64_t> lengths, dims;
    for (const PrecisionSystem& s : r) {
        dims.insert(s.dimensions);
        if (s.dimensions == 1) lengths.insert(s.length[0]);
    }
    EXPECT_EQ(dims, (std::set<uint64_t>{1, 2, 3, 4}));
    for (uint64_t radix : {3, 5, 7, 11, 13}) EXPECT_TRUE(lengths.count(radix)) << radix;
    int rader = 0, bluestein = 0, threeKernels = 0, powersOfTwo = 0;
    for (uint64_t l : lengths) {
        // Each comparison adds 0 or 1. Primes between 13 and 16384 count as Rader lengths, larger
        // ones as Bluestein; 16384 is not prime, so no prime falls between the two.
        rader += isPrime(l) && l > 13 && l < 16384;
        bluestein += isPrime(l) && l > 16384;
        // The threshold is 1048576, which 4826809 (13^6) and 14348907 (3^15) exceed.
        threeKernels += l > (1u << 20);
        // Clearing the lowest set bit leaves zero for a power of two, and also for 1, so length 1
        // would fail this check as well.
        powersOfTwo += (l & (l - 1)) == 0;
    }
    // The minimums let the list grow, while the absence of powers of two is exact.
    EXPECT_GE(rader, 20);
    EXPECT_GE(bluestein, 5);
    EXPECT_GE(threeKernels, 5);
    EXPECT_EQ(powersOfTwo, 0);
    for (const char* shape : {"3", "97", "121", "38400", "8003869", "14348907", "4826809", "8x97", "1920x1080",
                              "81x81x81", "243x243x243", "3x3x3x3", "81x81x81x81", "3x2x3x20000", "129x127x125x23"})
        EXPECT_TRUE(hasShape(r, shape)) << shape;
    // 4097 is 17 * 241. This confirms the arithmetic, and the next line confirms that the list
    // contains the length.
    EXPECT_EQ(largestPrimeFactor(4097), 241u) << "a composite with a Rader factor";
    EXPECT_TRUE(lengths.count(4097));
}

TEST(PrecisionSamples, ListRCStartsAtOneWithOddAndEvenLengths) {
    PrecisionList rc = realPrecisionSystems();
    EXPECT_EQ(shapeOf(rc[0]), "1");
    for (const char* shape : {"32", "16384x8192", "512x512x512", "7680x4320", "3", "18", "98", "572", "3x8", "98x8",
                              "38400x8", "81x81x81x81", "3x20000x2x3"})
        EXPECT_TRUE(hasShape(rc, shape)) << shape;
}

TEST(PrecisionSamples, ListDFromTwoWithoutTheLongMixedAxes) {
    PrecisionList d = cosinePrecisionSystems();
    // A DCT-I needs at least two points, so a cosine list cannot start at 1 as the real one does.
    EXPECT_EQ(shapeOf(d[0]), "2");
    for (const char* shape : {"66", "65536", "15319", "2197", "8x2", "8x65536", "720x480", "2x2x2", "66x66x66",
                              "2x2x2x2", "35x35x35x35", "129x127x125x23"})
        EXPECT_TRUE(hasShape(d, shape)) << shape;
    for (const PrecisionSystem& s : d) {
        if (s.dimensions != 4) continue;
        // The real and radix lists hold four-dimensional systems with an axis of 20000; here that
        // length is barred in every position, not just the last.
        for (uint64_t a = 0; a < 4; a++) EXPECT_NE(s.length[a], 20000u) << shapeOf(s);
    }
}

TEST(PrecisionSamples, HeadersCarryTheRowNumber) {
    struct Case {
        uint64_t number;
        const char* header;
    };
    const Case cases[] = {
        {11, "11 - Spekt/FFTW C2C precision test in single precision\n"},
        {12, "12 - Spekt/FFTW C2C precision test in double precision\n"},
        {13, "13 - Spekt/FFTW C2C precision test in half precision\n"},
        {14, "14 - Spekt/FFTW C2C radix 3/5/7/11/13/Bluestein precision test in single precision\n"},
        {15, "15 - Spekt / FFTW R2C+C2R precision test in single precision\n"},
        {16, "16 - Spekt/FFTW R2R DCT-I, II, III and IV precision test in single precision\n"},
        {17, "17 - Spekt/FFTW R2R DCT-I, II, III and IV precision test in double precision\n"},
        {18, "18 - Spekt/FFTW C2C radix 3/5/7/11/13/Bluestein precision test in double precision\n"},
    };
    for (const Case& c : cases) {
        const SampleRow* row = findSampleRow(c.number);
        ASSERT_NE(row, nullptr) << c.number;
        ASSERT_NE(row->precision, nullptr) << c.number;
        // Capturing starts after the assertions, so an early return from them cannot leave
        // standard output redirected.
        testing::internal::CaptureStdout();
        printPrecisionHeader(kConsoleOnly, {row->number, row->precision});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.header);
    }
}

TEST(PrecisionSamples, LinesNameTheSystemAsTheMemberDoes) {
    // The fourth length is 1 and lies outside the three dimensions, which separates members that
    // print 8x3x5 from those that always print four lengths.
    PrecisionSystem s = {{8, 3, 5, 1}, 3};
    // The values test rounding to two decimals, 9.876e-5 becoming 9.88e-05. The last one,
    // relativeL2, does not appear in the line.
    PrecisionMeasures m = {1.25e-7, 3.5e-6, 2e-8, 9.876e-5, 0};
    struct Case {
        const PrecisionMember* member;
        uint64_t cosineType;
        const char* line;
    };
    const Case cases[] = {
        {&kPrecisionComplexSingle, 0,
         "Spekt System: 8x3x5 avg_difference: 1.25e-07 max_difference: 3.50e-06 avg_eps: 2.00e-08 max_eps: 9.88e-05\n"},
        {&kPrecisionRadixDouble, 0,
         "Spekt System: 8x3x5x1 avg_difference: 1.25e-07 max_difference: 3.50e-06 avg_eps: 2.00e-08 max_eps: "
         "9.88e-05\n"},
        {&kPrecisionRealSingle, 0,
         "Spekt System: 8x3x5x1 avg_difference: 1.25e-07 max_difference: 3.50e-06 avg_eps: 2.00e-08 max_eps: "
         "9.88e-05\n"},
        {&kPrecisionCosineDouble, 3,
         "Spekt DCT-3 System: 8x3x5x1 avg_difference: 1.25e-07 max_difference: 3.50e-06 avg_eps: 2.00e-08 max_eps: "
         "9.88e-05\n"},
    };
    for (const Case& c : cases) {
        char label[96];
        precisionSystemLabel(*c.member, s, c.cosineType, label, sizeof(label));
        testing::internal::CaptureStdout();
        printPrecisionLine(kConsoleOnly, label, m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.member->title;
    }
    // A cosine member prints one line for each of DCT-I to DCT-IV.
    EXPECT_EQ(precisionLinesPerSystem(kPrecisionCosineSingle), 4u);
    EXPECT_EQ(precisionLinesPerSystem(kPrecisionRealSingle), 1u);
}

// Complex values compare by modulus: delta = |got - ref|, eps = delta / |ref|.
TEST(PrecisionSamples, MeasuresOfComplexValues) {
    const double ref[] = {3, 4, 0, 1, -2, 0};     // |ref| 5, 1, 2
    const float got[] = {3, 4.5f, 0, 1, -2.5f, 0};  // delta 0.5, 0, 0.5
    PrecisionMeasures m = measurePrecision(ref, got, kSampleSingle, 3, 2);
    EXPECT_DOUBLE_EQ(m.avgDifference, 1.0 / 3);
    EXPECT_DOUBLE_EQ(m.maxDifference, 0.5);
    // The terms are 0.5 / 5, 0 / 1 and 0.5 / 2: each difference is divided by its own modulus
    // before averaging.
    EXPECT_DOUBLE_EQ(m.avgEps, (0.1 + 0 + 0.25) / 3);
    EXPECT_DOUBLE_EQ(m.maxEps, 0.25);
    // The squared differences sum to 0.25 + 0.25 = 0.5 and the squared moduli to 25 + 1 + 4 = 30.
    EXPECT_DOUBLE_EQ(m.relativeL2, sqrt(0.5 / 30));
}

TEST(PrecisionSamples, MeasuresOfRealValuesInEveryStoredPrecision) {
    // 1.5 and -4 are exact in half precision too, so all three storage types must give identical
    // measures.
    const double ref[] = {1, -4};
    const double gotDouble[] = {1.5, -4};
    const float gotSingle[] = {1.5f, -4};
    const uint16_t gotHalf[] = {floatToHalf(1.5f), floatToHalf(-4)};
    // got and precisions run in parallel; a mismatched pair would make measurePrecision read the
    // bytes as the wrong type.
    const void* got[] = {gotSingle, gotDouble, gotHalf};
    const uint64_t precisions[] = {kSampleSingle, kSampleDouble, kSampleHalf};
    for (int i = 0; i < 3; i++) {
        PrecisionMeasures m = measurePrecision(ref, got[i], precisions[i], 2, 1);
        EXPECT_DOUBLE_EQ(m.avgDifference, 0.25) << i;
        EXPECT_DOUBLE_EQ(m.maxDifference, 0.5) << i;
        EXPECT_DOUBLE_EQ(m.avgEps, 0.25) << i;
        EXPECT_DOUBLE_EQ(m.maxEps, 0.5) << i;
        // 0.25 is the single squared difference, and 17 is 1 + 16.
        EXPECT_DOUBLE_EQ(m.relativeL2, sqrt(0.25 / 17)) << i;
    }
}

}  // namespace
