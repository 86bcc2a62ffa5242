// The separate kernel Spekt_main_R2C alone, against its definition on small even lengths N, with
// H = N/2 and W = exp(-2 pi i k / N):
//   forward  X[k] = (Z[k] + conj Z[H-k]) / 2 - i W^k (Z[k] - conj Z[H-k]) / 2,  k = 0 .. H  (Z[H] = Z[0])
//   inverse  Z[k] = (X[k] + conj X[H-k]) + i conj(W^k) (X[k] - conj X[H-k]),    k = 0 .. H-1
// with twiddles from the table and computed in the kernel.
#include <gtest/gtest.h>

#include <cmath>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "device_harness.h"

namespace {

const double kPi = std::acos(-1.0);

std::vector<Complex> forwardDefinition(const std::vector<Complex>& z, uint64_t N, uint64_t rows) {
    uint64_t H = N / 2;
    std::vector<Complex> x(rows * (H + 1));
    for (uint64_t r = 0; r < rows; r++)
        for (uint64_t k = 0; k <= H; k++) {
            Complex a = z[r * (H + 1) + k % H], b = std::conj(z[r * (H + 1) + (H - k) % H]);
            Complex w = std::polar(1.0, -2 * kPi * static_cast<double>(k) / static_cast<double>(N));
            x[r * (H + 1) + k] = 0.5 * (a + b) - Complex(0, 0.5) * w * (a - b);
        }
    return x;
}

std::vector<Complex> inverseDefinition(const std::vector<Complex>& x, uint64_t N, uint64_t rows) {
    uint64_t H = N / 2;
    std::vector<Complex> z(rows * (H + 1));
    for (uint64_t r = 0; r < rows; r++) {
        for (uint64_t k = 0; k < H; k++) {
            Complex a = x[r * (H + 1) + k], b = std::conj(x[r * (H + 1) + H - k]);
            Complex w = std::polar(1.0, 2 * kPi * static_cast<double>(k) / static_cast<double>(N));
            z[r * (H + 1) + k] = (a + b) + Complex(0, 1) * w * (a - b);
        }
        z[r * (H + 1) + H] = x[r * (H + 1) + H];  // the kernel leaves the last slot alone
    }
    return z;
}

struct ExtraCase {
    uint64_t N;
    int twiddleTableMode;  // 1 table, -1 computed in the kernel
};

class ExtraRealKernel : public DeviceAppTest, public ::testing::WithParamInterface<ExtraCase> {
protected:
    // An application whose axis 0 goes through the extra kernel: local memory for exactly the
    // half-length transform, so N itself does not fit.
    bool create(uint64_t N, uint64_t rows, int twiddleTableMode, DeviceBuffer* buffer) {
        DeviceSystem s{1, {N}, rows, Storage::Double};
        if (!buffer->create(context, rows * (N / 2 + 1) * 16, s.storage)) return false;
        TransformConfig c = baseConfig(s, &device, &context, buffer);
        c.realToComplex = 1;
        c.localMemorySize = N / 2 * 16;
        c.twiddleTableMode = twiddleTableMode;
        return createTransformApp(&app, c) == kResultSuccess && app.forwardPlan->extraRealKernel &&
               app.inversePlan->extraRealKernel;
    }
    // Runs the extra kernel of one direction alone: with no uploads on axis 0 the schedule of a
    // 1-D plan holds only that kernel.
    ResultCode runExtraKernel(int direction) {
        DirectionPlan* plan = direction == kForward ? app.forwardPlan : app.inversePlan;
        uint64_t uploads = plan->uploadCount[0];
        plan->uploadCount[0] = 0;
        DispatchArgs args{};
        args.queue = &queue;
        ResultCode r = dispatchTransform(&app, direction, &args);
        clFinish(queue);
        plan->uploadCount[0] = uploads;
        return r;
    }
};

TEST_P(ExtraRealKernel, MatchesTheDefinitionBothWays) {
    const uint64_t N = GetParam().N, rows = 3, count = rows * (N / 2 + 1);
    const int table = GetParam().twiddleTableMode;
    DeviceBuffer buffer;
    ASSERT_TRUE(create(N, rows, table, &buffer)) << "N " << N;
    std::vector<Complex> z = randomSignal(count, static_cast<uint32_t>(N));
    ASSERT_TRUE(buffer.write(queue, z));
    ASSERT_EQ(runExtraKernel(kForward), kResultSuccess);
    double bound = transformErrorBound(StoredPrecision::Double, N);
    EXPECT_LE(relativeL2(buffer.read(queue, count), forwardDefinition(z, N, rows)), bound)
        << "forward, N " << N << " table " << table;

    // A spectrum of reals: X[0] and X[H] are real.
    std::vector<Complex> x = randomSignal(count, static_cast<uint32_t>(N + 100));
    for (uint64_t r = 0; r < rows; r++) {
        x[r * (N / 2 + 1)].imag(0);
        x[r * (N / 2 + 1) + N / 2].imag(0);
    }
    ASSERT_TRUE(buffer.write(queue, x));
    ASSERT_EQ(runExtraKernel(kInverse), kResultSuccess);
    EXPECT_LE(relativeL2(buffer.read(queue, count), inverseDefinition(x, N, rows)), bound)
        << "inverse, N " << N << " table " << table;
}

// N = 10 and 14 are not multiples of 4 (no quarter element): 10 runs three threads per sequence,
// (0, 5), (1, 4) and (2, 3); 8 and 12 are, and thread 0 also writes X[N/4]. Each twiddle source
// meets both kinds. (Shorter lengths would need less local memory than one coalesced transaction
// to be planned this way.)
INSTANTIATE_TEST_SUITE_P(SmallEvenLengths, ExtraRealKernel,
                         ::testing::Values(ExtraCase{10, -1}, ExtraCase{14, 1}, ExtraCase{8, 1}, ExtraCase{12, -1}));

}  // namespace
