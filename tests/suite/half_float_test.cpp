// Float <-> half conversions of the half-precision samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "half_float.h"

namespace {

float floatOfBits(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

uint32_t bitsOfFloat(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

TEST(HalfFloat, RoundsToNearestEvenAtTheEdges) {
    struct Case {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},                // largest half
        {65519.0f, 0x7BFF},                // below the half way to 2^16
        {65520.0f, 0x7C00},                // the half way rounds to even: infinity
        {65536.0f, 0x7C00},                // 2^16 and up
        {-1e30f, 0xFC00},
        {INFINITY, 0x7C00},
        {0x1p-14f, 0x0400},                // smallest normal
        {0x1p-24f, 0x0001},                // smallest subnormal
        {0x1p-25f, 0x0000},                // half way to the smallest subnormal: even is zero
        {0x1.000002p-25f, 0x0001},         // just above it
        {-0x1p-26f, 0x8000},               // signed zero
        {0x3p-25f, 0x0002},                // 1.5 * 2^-24: tie to even 2
        {0x5p-25f, 0x0002},                // 2.5 * 2^-24: tie to even 2
        {1.0f + 0x1p-11f, 0x3C00},         // tie below: stays even
        {1.0f + 0x3p-11f, 0x3C02},         // tie above: rounds up to even
        {0x1.002002p+0f, 0x3C01},          // just above the tie
        {0x1.ff8p-15f, 0x03FF},            // largest subnormal
        {0x1.ffap-15f, 0x03FF},            // below the tie
        {0x1.ffcp-15f, 0x0400},            // the tie rounds to even, into the normals
        {floatOfBits(0x00000001u), 0x0000},  // float subnormal
    };
    for (const Case& c : cases) EXPECT_EQ(floatToHalf(c.value), c.half) << std::hexfloat << c.value;
}

TEST(HalfFloat, NanStaysQuietWithItsUpperPayload) {
    EXPECT_EQ(floatToHalf(floatOfBits(0x7FC00000u)), 0x7E00);
    EXPECT_EQ(floatToHalf(floatOfBits(0xFFC00000u)), 0xFE00);
    EXPECT_EQ(floatToHalf(floatOfBits(0x7F800001u)), 0x7E00);  // signalling, payload below the kept bits
    EXPECT_EQ(floatToHalf(floatOfBits(0x7FBFE000u)), 0x7FFF);  // the upper nine payload bits all set
    EXPECT_EQ(floatToHalf(floatOfBits(0x7F802000u)), 0x7E01);
}

// Every half value is a float: converting back and forth gives it again (NaNs become quiet).
TEST(HalfFloat, EveryHalfRoundTrips) {
    for (uint32_t h = 0; h <= 0xFFFF; h++) {
        uint16_t half = static_cast<uint16_t>(h);
        float f = halfToFloat(half);
        bool nan = (half & 0x7C00) == 0x7C00 && (half & 0x03FF) != 0;
        if (nan) {
            EXPECT_TRUE(std::isnan(f)) << h;
            EXPECT_EQ(floatToHalf(f), half | 0x0200) << h;
        } else {
            EXPECT_EQ(floatToHalf(f), half) << h;
        }
    }
    EXPECT_EQ(halfToFloat(0x0001), 0x1p-24f);
    EXPECT_EQ(halfToFloat(0x03FF), 0x1.ff8p-15f);
    EXPECT_EQ(halfToFloat(0xBC00), -1.0f);
}

#if defined(__FLT16_MANT_DIG__)
// Against the compiler's own conversion on a spread of float bit patterns of every exponent.
TEST(HalfFloat, AgreesWithTheCompilersConversion) {
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x7FF) {
        float f = floatOfBits(static_cast<uint32_t>(bits));
        if (std::isnan(f)) continue;  // payload rules differ between implementations
        _Float16 reference = static_cast<_Float16>(f);
        uint16_t expected;
        memcpy(&expected, &reference, sizeof(expected));
        ASSERT_EQ(floatToHalf(f), expected) << std::hexfloat << f << " bits " << bitsOfFloat(f);
    }
}
#endif

}  // namespace
