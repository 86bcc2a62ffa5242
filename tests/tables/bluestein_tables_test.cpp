// The Bluestein chirp on the host: values, the zero gap and the symmetric
// tail that make the table its own periodic convolution kernel, and the
// length before padding of each kind of transform.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/app_records.h"
#include "spekt/spekt.h"
#include "tables/bluestein_tables.h"

using namespace spekt::internal;

namespace {

// Checks the chirp table against values computed here in long double, then the transform length
// that padding starts from. Tables are interleaved, with the real part of point y at 2 * y and the
// imaginary part after it.
const long double kPi = 3.141592653589793238462643383279502884L;

TEST(BluesteinTables, ChirpOf47PaddedTo125) {
    const uint64_t N = 47, M = 125;
    // Prefilled with -7 so that a point left unwritten fails, including in the zero gap.
    std::vector<float> w(2 * M, -7.0f);
    ASSERT_EQ(bluesteinChirp(N, M, 0, false, w.data()), 0u);
    for (uint64_t y = 0; y < N; y++) {
        // The angle repeats once y * y grows by 2N, so reducing first loses nothing: y = 10 gives
        // 100 % 94 = 6 and an angle of 6 * pi / 47.
        long double theta = kPi * (long double)((y * y) % (2 * N)) / N;
        EXPECT_NEAR(w[2 * y], (float)cosl(theta), 1e-7) << y;
        EXPECT_NEAR(w[2 * y + 1], (float)sinl(theta), 1e-7) << y;
    }
    // The gap covers points 47 to 78; the mirrored tail fills 79 to 124.
    for (uint64_t y = N; y <= M - N; y++) {
        EXPECT_EQ(w[2 * y], 0.0f) << y;
        EXPECT_EQ(w[2 * y + 1], 0.0f) << y;
    }
    for (uint64_t k = 1; k < N; k++) {
        EXPECT_EQ(w[2 * (M - k)], w[2 * k]) << k;
        EXPECT_EQ(w[2 * (M - k) + 1], w[2 * k + 1]) << k;
    }
}

TEST(BluesteinTables, ConjugateChirpInDouble) {
    std::vector<double> w(2 * 64), c(2 * 64);
    ASSERT_EQ(bluesteinChirp(17, 64, 1, false, w.data()), 0u);
    ASSERT_EQ(bluesteinChirp(17, 64, 1, true, c.data()), 0u);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(c[2 * i], w[2 * i]);
        EXPECT_EQ(c[2 * i + 1], -w[2 * i + 1]);
    }
    EXPECT_NEAR(w[2 * 5], (double)cosl(kPi * 25 / 17), 1e-16);
}

// kind selects the configuration field that receives value; null leaves the configuration a plain
// transform.
struct LengthRow {
    uint64_t length;
    uint64_t TransformConfig::*kind;
    uint64_t value;
    uint64_t expected;
};

TEST(BluesteinTables, LengthBeforePadding) {
    // Type 1 extends the data: 2 * 47 - 2 = 92 for cosine, 2 * 47 + 2 = 96 for sine. Type 4 halves
    // an even 94 to 47 and keeps an odd 47.
    const LengthRow rows[] = {
        {47, nullptr, 0, 47},
        {47, &TransformConfig::cosineTransformType, 1, 92},
        {47, &TransformConfig::sineTransformType, 1, 96},
        {94, &TransformConfig::cosineTransformType, 4, 47},
        {47, &TransformConfig::sineTransformType, 4, 47},
    };
    // A plan is too large for the stack of a test.
    std::unique_ptr<DirectionPlan> plan(new DirectionPlan());
    for (const LengthRow& row : rows) {
        TransformApp app{};
        app.configuration.axisLength[0] = row.length;
        if (row.kind != nullptr) app.configuration.*row.kind = row.value;
        EXPECT_EQ(bluesteinDataLength(&app, plan.get(), 0), row.expected) << row.length;
    }
    TransformApp app{};
    app.configuration.axisLength[0] = 94;
    // Set after the loop because the rows share this plan. It halves 94 to 47 without a cosine or
    // sine type.
    plan->extraRealKernel = 1;
    EXPECT_EQ(bluesteinDataLength(&app, plan.get(), 0), 47u);
}

}  // namespace
