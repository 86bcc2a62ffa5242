// Rader tables: the power table and its offsets, the kernel sequence, the
// spectrum cache (one computation per distinct prime, and a full cache
// stops with 3003 instead of writing past it), and when two kernels share a
// power table on the device.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "core/rader_prime.h"
#include "spekt/spekt.h"
#include "tables/rader_tables.h"

using namespace spekt::internal;

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

// A kernel state owning `count` records (prime, generator, method).
struct Records {
    KernelGenState st{};
    explicit Records(std::initializer_list<RaderPrime> list) {
        st.raderCount = static_cast<int64_t>(list.size());
        st.raderRecords = static_cast<RaderPrime*>(calloc(list.size(), sizeof(RaderPrime)));
        int64_t i = 0;
        for (const RaderPrime& r : list) st.raderRecords[i++] = r;
    }
    ~Records() { free(st.raderRecords); }
};

RaderPrime record(int64_t prime, int64_t generator, int64_t method) {
    RaderPrime r{};
    r.prime = prime;
    r.generator = generator;
    r.method = method;
    return r;
}

TEST(RaderTables, PowerTableOfSevenWithGeneratorThree) {
    Records k({record(7, 3, 1), record(5, 2, 0)});
    ASSERT_EQ(raderPowerEntries(&k.st, nullptr), 12u);
    std::vector<uint32_t> v(12);
    raderPowerEntries(&k.st, v.data());
    EXPECT_EQ(v, std::vector<uint32_t>({1, 3, 2, 6, 4, 5, 1, 1, 2, 4, 3, 1}));
    EXPECT_EQ(k.st.raderRecords[0].powOffset, 0);
    EXPECT_EQ(k.st.raderRecords[1].powOffset, 7);
}

// b[j] = exp(-2 pi i g^(p-1-j) / p) in single and double layout.
TEST(RaderTables, KernelSequenceInGeneratorOrder) {
    RaderPrime r = record(17, 3, 0);
    std::vector<double> d(2 * 16);
    std::vector<float> f(2 * 16);
    ASSERT_EQ(raderKernelSequence(r, 1, d.data()), 0u);
    ASSERT_EQ(raderKernelSequence(r, 0, f.data()), 0u);
    int64_t power = 1;  // g^(p-1-j), starting from g^16 = 1
    for (int j = 0; j < 16; j++) {
        long double phi = 2 * kPi * power / 17;
        EXPECT_NEAR(d[2 * j], (double)cosl(phi), 1e-15) << j;
        EXPECT_NEAR(d[2 * j + 1], (double)-sinl(phi), 1e-15) << j;
        EXPECT_NEAR(f[2 * j], (float)cosl(phi), 1e-7) << j;
        HighLow re{}, im{};
        raderSpectrumEntry(f.data(), 0, j, &re, &im);
        EXPECT_EQ(re.high, f[2 * j]);
        EXPECT_EQ(im.high, f[2 * j + 1]);
        EXPECT_EQ(re.low, 0.0);
        power = (power * 6) % 17;  // 6 = 3^-1 mod 17
    }
}

// In double-double layout the sequence carries the quadruple-precision rest
// of every value as its low part, and reads back as the same pairs.
TEST(RaderTables, DoubleDoubleKernelSequenceHasQuadLowParts) {
    RaderPrime r = record(17, 3, 0);
    std::vector<double> dd(4 * 16);
    ASSERT_EQ(raderKernelSequence(r, 3, dd.data()), 0u);
    const __float128 pi = strtoflt128("3.14159265358979323846264338327950288419716939937510", nullptr);
    int64_t power = 1;
    for (int j = 0; j < 16; j++) {
        const __float128 phi = 2 * pi * power / 17;
        HighLow re{}, im{};
        raderSpectrumEntry(dd.data(), 3, j, &re, &im);
        const __float128 dc = static_cast<__float128>(re.high) + re.low - cosq(phi);
        const __float128 ds = static_cast<__float128>(im.high) + im.low + sinq(phi);
        EXPECT_LT(fabsq(dc), static_cast<__float128>(0x1p-106)) << j;
        EXPECT_LT(fabsq(ds), static_cast<__float128>(0x1p-106)) << j;
        EXPECT_EQ(re.high, dd[4 * j]);
        EXPECT_EQ(im.low, dd[4 * j + 3]);
        power = (power * 6) % 17;
    }
}

struct FillLog {
    std::vector<int64_t> primes;
};

ResultCode countingFill(TransformApp*, const RaderPrime& r, int, uint64_t offset, uint64_t bytes, void* out,
                        void* context) {
    static_cast<FillLog*>(context)->primes.push_back(r.prime);
    memset(out, static_cast<int>(offset % 251), bytes);
    return kResultSuccess;
}

void releaseCache(TransformApp* app) {
    for (uint64_t k = 0; k < kRaderSpectrumCacheEntries; k++) free(app->raderKernelData[k]);
}

// Two kernels (or both plans) with the same prime compute its spectrum once;
// method-1 records need none.
TEST(RaderTables, OneSpectrumPerDistinctPrime) {
    TransformApp app{};
    AxisUpload a{}, b{};
    Records ka({record(17, 3, 0), record(47, 5, 1)}), kb({record(97, 5, 0), record(17, 3, 0)});
    a.state = ka.st;
    b.state = kb.st;
    a.state.precisionLevel = b.state.precisionLevel = 1;
    FillLog log;
    ASSERT_EQ(buildRaderSpectra(&app, &a, countingFill, &log), 0u);
    ASSERT_EQ(buildRaderSpectra(&app, &b, countingFill, &log), 0u);
    EXPECT_EQ(log.primes, std::vector<int64_t>({17, 97}));
    EXPECT_EQ(app.raderKernelCount, 2u);
    EXPECT_EQ(app.raderKernelBytes[0], 16u * 16u);
    EXPECT_EQ(app.raderKernelBytes[1], 96u * 16u);
    EXPECT_EQ(a.state.raderRecords[0].kernelSpectrum, app.raderKernelData[0]);
    EXPECT_EQ(b.state.raderRecords[1].kernelSpectrum, app.raderKernelData[0]);
    EXPECT_EQ(b.state.raderRecords[0].kernelSpectrum, app.raderKernelData[1]);
    EXPECT_EQ(a.state.raderRecords[1].kernelSpectrum, nullptr);
    releaseCache(&app);
}

// The cache has 30 places; the 31st distinct prime stops the creation with
// 3003 and touches nothing behind the arrays.
TEST(RaderTables, FullCacheStopsWithAClearCode) {
    TransformApp app{};
    FillLog log;
    const int64_t primes[] = {17,  19,  23,  29,  31,  37,  41,  43,  53,  61,  67,  71,  73,  79,  89,  97,
                              101, 103, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 181, 191, 193};
    for (int64_t p : primes) {
        AxisUpload up{};
        Records k({record(p, 2, 0)});
        up.state = k.st;
        ResultCode r = buildRaderSpectra(&app, &up, countingFill, &log);
        if (p == 193) {
            EXPECT_EQ(r, kResultTooManyRaderPrimes);
            EXPECT_EQ(up.state.raderRecords[0].kernelSpectrum, nullptr);
        } else {
            EXPECT_EQ(r, 0u) << p;
        }
    }
    EXPECT_EQ(app.raderKernelCount, kRaderSpectrumCacheEntries);
    EXPECT_EQ(log.primes.size(), kRaderSpectrumCacheEntries);
    EXPECT_EQ(app.imageAuxOffset, 0u);  // the field after the arrays is untouched
    releaseCache(&app);
}

ResultCode failingFill(TransformApp*, const RaderPrime&, int, uint64_t, uint64_t, void*, void*) {
    return kResultFinishFailed;
}

TEST(RaderTables, FailedSpectrumLeavesNoCacheEntry) {
    TransformApp app{};
    AxisUpload up{};
    Records k({record(17, 3, 0)});
    up.state = k.st;
    EXPECT_EQ(buildRaderSpectra(&app, &up, failingFill, nullptr), kResultFinishFailed);
    EXPECT_EQ(app.raderKernelCount, 0u);
    EXPECT_EQ(app.raderKernelData[0], nullptr);
}

size_t bufferBytes(cl_mem buffer) {
    size_t size = 0;
    clGetMemObjectInfo(buffer, CL_MEM_SIZE, sizeof size, &size, nullptr);
    return size;
}

// The power table of an axis and upload is shared by the two plans only
// while their kernels list the same primes; otherwise the second plan's
// kernel gets a table of its own.
TEST(RaderTables, PlansSharePowerTablesOnlyWhenEqual) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TransformApp app{};
    app.configuration.contextRef = &context;
    DirectionPlan* inverse = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    DirectionPlan* forward = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    app.inversePlan = inverse;
    app.forwardPlan = forward;
    Records first({record(17, 3, 0)}), same({record(17, 3, 0)}), other({record(19, 2, 0)});
    AxisUpload& a = inverse->uploads[1][0];
    AxisUpload& b = forward->uploads[1][0];
    AxisUpload& c = forward->uploads[1][1];
    a.state = first.st;
    b.state = same.st;
    a.state.useRaderPow = b.state.useRaderPow = 1;
    ASSERT_EQ(buildRaderPowTable(&app, &a, 1, 0), 0u);
    ASSERT_EQ(buildRaderPowTable(&app, &b, 1, 0), 0u);
    EXPECT_EQ(a.raderPowBuffer, app.raderPowBuffers[1][0]);
    EXPECT_EQ(b.raderPowBuffer, a.raderPowBuffer);
    EXPECT_EQ(b.raderPowBufferOwned, 0u);
    EXPECT_EQ(app.raderPowBytes[1][0], 17u * 4u);

    b.state = other.st;
    b.state.useRaderPow = 1;
    b.raderPowBuffer = nullptr;
    ASSERT_EQ(buildRaderPowTable(&app, &b, 1, 0), 0u);
    EXPECT_NE(b.raderPowBuffer, a.raderPowBuffer);
    EXPECT_EQ(b.raderPowBufferOwned, 1u);
    EXPECT_EQ(bufferBytes(b.raderPowBuffer), 19u * 4u);
    c.state.useRaderPow = 0;
    EXPECT_EQ(buildRaderPowTable(&app, &c, 1, 1), 0u);
    EXPECT_EQ(c.raderPowBuffer, nullptr);

    clReleaseMemObject(b.raderPowBuffer);
    clReleaseMemObject(app.raderPowBuffers[1][0]);
    free(inverse);
    free(forward);
}

}  // namespace
