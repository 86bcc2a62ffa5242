// Configuration options on axes split over several kernels: the caller's temporary buffer, separate
// buffers and offsets, caller-set tuning values, zero padding in both modes, and the application
// image. Every case fixes the local memory, so the split is the same on every device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "device_harness.h"
#include "multi_kernel_cases.h"
#include "tables/twiddle_layout.h"

using namespace spekt::internal;

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;

// Bytes of the data between the kernels: one compute-precision element per point.
uint64_t interKernelBytes(const DeviceSystem& s) {
    return systemElements(s) * (s.storage == Storage::Single ? 8 : 16);
}

class MultiKernelOptions : public DeviceAppTest {
protected:
    void SetUp() override {
        DeviceAppTest::SetUp();
        args.queue = &queue;
    }
    ResultCode run(int direction) {
        ResultCode r = dispatchTransform(&app, direction, &args);
        clFinish(queue);
        return r;
    }
    DispatchArgs args{};
};

TEST_F(MultiKernelOptions, CallerTemporaryBufferOfTheNeededSizeWorksAndOneByteLessGives2016) {
    const MultiKernelCase c{{2, {8192, 3}, 1, S}, 16384, 0, 2, 0, 0, false};
    DeviceBuffer temp;
    uint64_t needed = interKernelBytes(c.system);
    ASSERT_TRUE(temp.create(oclTestEnv()->context, needed, c.system.storage));
    uint64_t tooSmall = needed - 1;
    auto withTemp = [&](uint64_t* size) {
        return [&c, &temp, size](TransformConfig& config) {
            applyCase(c, config);
            config.callerTempBuffer = 1;
            config.tempBuffer = &temp.mem;
            config.tempBufferSizes = size;
        };
    };
    EXPECT_EQ(runRound(c.system, withTemp(&tooSmall)).created, kResultTempBufferTooSmall);

    RoundErrors fits = runRound(c.system, withTemp(&needed));
    ASSERT_EQ(fits.created, kResultSuccess);
    ASSERT_EQ(fits.dispatched, kResultSuccess);
    EXPECT_EQ(fits.uploads[0], 2u);
    double bound = transformErrorBound(storedPrecision(c.system.storage), systemPoints(c.system));
    EXPECT_LE(fits.forward, bound);
    EXPECT_LE(fits.inverse, bound);
}

TEST_F(MultiKernelOptions, FailedCreationWithTooSmallTemporaryBufferLeavesTheRecordZero) {
    const DeviceSystem s{1, {8192}, 1, S};
    DeviceBuffer buffer, temp;
    uint64_t tooSmall = interKernelBytes(s) - 1;
    ASSERT_TRUE(buffer.create(context, interKernelBytes(s), s.storage) && temp.create(context, tooSmall, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.localMemorySize = 16384;
    c.callerTempBuffer = 1;
    c.tempBuffer = &temp.mem;
    c.tempBufferSizes = &tooSmall;
    EXPECT_EQ(createTransformApp(&app, c), kResultTempBufferTooSmall);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&app);
    bool zero = true;
    for (size_t i = 0; i < sizeof(app); i++) zero = zero && bytes[i] == 0;
    EXPECT_TRUE(zero);
}

// Caller-set values that change the kernels but not the result (more in multi_kernel_long.cpp).
const TuningCase kTuning[] = {
    {"wide indexing", {{1, {8192}, 2, S}, 16384, 0, 2, 0, 0, false}, [](TransformConfig& c) { c.wideIndexing = 1; }},
    {"transforms per group", {{2, {8192, 4}, 1, S}, 16384, 0, 2, 0, 0, false},
     [](TransformConfig& c) { c.transformsPerGroup[0] = 2; c.transformsPerGroup[1] = 2; }},
    {"target group threads", {{1, {8192}, 2, S}, 16384, 0, 2, 0, 0, false},
     [](TransformConfig& c) { c.targetGroupThreads = 64; }},
    {"coalescing bytes", {{2, {6, 8192}, 1, S}, 16384, 1, 2, 0, 0, false},
     [](TransformConfig& c) { c.coalescingBytes = 32; }},
};

TEST_F(MultiKernelOptions, CallerSetTuningValuesKeepTheResult) {
    for (const TuningCase& t : kTuning) expectTuningKeepsTheResult(t);
}

// Separate input and output buffers with offsets, in the default upload order (kept in upload
// order in multi_kernel_long.cpp).
TEST_F(MultiKernelOptions, SeparateBuffersWithOffsets) { expectSeparateBuffersWithOffsets(0); }

// A separate input buffer that the inverse writes its result back into: the forward reads the
// input and leaves the spectrum in the main buffer, the inverse reads that and writes the input
// (kept in upload order in multi_kernel_long.cpp).
TEST_F(MultiKernelOptions, InverseBackIntoTheInputBuffer) { expectInverseBackIntoTheInputBuffer(0); }

// An omitted axis beside a split one: only the split axis is transformed, in both directions
// (a 3-D system in multi_kernel_long.cpp).
TEST_F(MultiKernelOptions, OmittedAxisBesideASplitAxis) {
    const OmitCase cases[] = {{{2, {8192, 6}, 1, S}, 1}, {{2, {6, 8192}, 1, D}, 0}};
    for (const OmitCase& oc : cases) expectOnlyTheOtherAxesTransformed(oc);
}

// Zero regions on the split axis (and on the other axis of a 2-D system): [start, end) of every
// axis with a region.
struct ZeroPadCase {
    DeviceSystem system;
    uint64_t localMemory;
    uint64_t start[4], end[4];
};

const ZeroPadCase kZeroPad[] = {
    {{1, {8192}, 1, S}, 16384, {4096}, {8192}},
    {{1, {8192}, 1, D}, 2048, {1000}, {7000}},
    {{2, {4, 8192}, 1, S}, 16384, {2, 5000}, {4, 8192}},
    // a Bluestein axis whose padded length takes two kernels
    {{2, {4, 4099}, 1, S}, 16384, {0, 100}, {0, 3000}},
};

bool inZeroRegion(const ZeroPadCase& z, uint64_t index) {
    const DeviceSystem& s = z.system;
    uint64_t rest = index % systemPoints(s);
    for (uint64_t a = 0; a < s.dims; a++) {
        uint64_t k = rest % s.lengths[a];
        rest /= s.lengths[a];
        if (z.start[a] < z.end[a] && k >= z.start[a] && k < z.end[a]) return true;
    }
    return false;
}

std::vector<Complex> withRegionZeroed(const ZeroPadCase& z, std::vector<Complex> v) {
    for (uint64_t i = 0; i < v.size(); i++)
        if (inZeroRegion(z, i)) v[i] = 0;
    return v;
}

// ||a - b|| / ||b|| over the elements outside the zero regions.
double errorOutsideRegion(const ZeroPadCase& z, const std::vector<Complex>& a, const std::vector<Complex>& b) {
    return relativeL2(withRegionZeroed(z, a), withRegionZeroed(z, b));
}

struct ZeroPadRun {
    ZeroPadCase zero;
    uint64_t mode;
};

void PrintTo(const ZeroPadRun& r, std::ostream* os) { *os << describe(r.zero.system) << " mode " << r.mode; }

class ZeroPadding : public MultiKernelOptions, public ::testing::WithParamInterface<ZeroPadRun> {
protected:
    void create(const ZeroPadCase& z, uint64_t mode, DeviceBuffer* buffer) {
        TransformConfig c = baseConfig(z.system, &device, &context, buffer);
        c.localMemorySize = z.localMemory;
        c.zeroPadMode = mode;
        for (uint64_t a = 0; a < z.system.dims; a++) {
            c.zeroPadAxis[a] = z.start[a] < z.end[a];
            c.zeroPadStart[a] = z.start[a];
            c.zeroPadEnd[a] = z.end[a];
        }
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess) << describe(z.system);
        bool split = false;
        for (uint64_t a = 0; a < z.system.dims; a++) split = split || app.forwardPlan->uploadCount[a] > 1;
        ASSERT_TRUE(split) << describe(z.system);
    }
};

// Mode 0: the regions lie in the untransformed data; the forward reads them as zero, the inverse
// leaves them unwritten. Mode 1: they lie in the transformed data; the forward leaves them
// unwritten, the inverse reads them as zero.
TEST_P(ZeroPadding, MatchesFftwOnThePaddedData) {
    const ZeroPadCase& z = GetParam().zero;
    uint64_t mode = GetParam().mode;
    const DeviceSystem& s = z.system;
    uint64_t n = systemElements(s);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, n * storedComplexBytes(s.storage), s.storage));
    create(z, mode, &buffer);
    double bound = transformErrorBound(storedPrecision(s.storage), systemPoints(s));
    std::vector<Complex> x = randomSignal(n, 61);
    std::vector<Complex> spectrum = fftwReference(s, mode == 0 ? withRegionZeroed(z, x) : x, -1);
    buffer.write(queue, x);
    ASSERT_EQ(run(kForward), kResultSuccess);
    std::vector<Complex> forward = buffer.read(queue, n);
    double forwardError = mode == 0 ? relativeL2(forward, spectrum) : errorOutsideRegion(z, forward, spectrum);
    EXPECT_LE(forwardError, bound) << describe(s) << " mode " << mode << " forward";

    std::vector<Complex> back = fftwReference(s, mode == 1 ? withRegionZeroed(z, spectrum) : spectrum, 1);
    buffer.write(queue, spectrum);
    ASSERT_EQ(run(kInverse), kResultSuccess);
    std::vector<Complex> inverse = buffer.read(queue, n);
    double inverseError = mode == 0 ? errorOutsideRegion(z, inverse, back) : relativeL2(inverse, back);
    EXPECT_LE(inverseError, bound) << describe(s) << " mode " << mode << " inverse";
}

std::vector<ZeroPadRun> zeroPadRuns() {
    std::vector<ZeroPadRun> runs;
    for (uint64_t mode : {0, 1})
        for (const ZeroPadCase& z : kZeroPad) runs.push_back({z, mode});
    return runs;
}

std::string zeroPadName(const ::testing::TestParamInfo<ZeroPadRun>& info) {
    return testName(describe(info.param.zero.system) + " mode " + std::to_string(info.param.mode));
}

INSTANTIATE_TEST_SUITE_P(Systems, ZeroPadding, ::testing::ValuesIn(zeroPadRuns()), zeroPadName);

// Two kernels, and three kept in upload order; a double-precision and a strided system run in
// multi_kernel_long.cpp.
const ImageCase kImages[] = {
    {{{1, {8192}, 2, S}, 16384, 0, 2, 1, 1, false}, 0},
    {{{1, {10800}, 1, S}, 2048, 0, 3, 0, 0, false}, 1},
};

TEST_F(MultiKernelOptions, ApplicationFromImageGivesBitIdenticalResults) {
    for (const ImageCase& ic : kImages) expectImageGivesBitIdenticalResults(ic);
}

// Every kernel's twiddle buffer, its own or one borrowed from another kernel, holds exactly the
// table of the kernel's own stages and of its step between kernels.
std::vector<uint8_t> expectedTable(const KernelGenState& st, int precisionLevel) {
    TwiddleOffsets offsets{};
    computeTwiddleTable(&st, &offsets, nullptr);
    int64_t entries = offsets.entryCount > 0 ? offsets.entryCount : 1;
    std::vector<double> values(static_cast<size_t>(entries) * 2, 0.0);
    computeTwiddleTable(&st, &offsets, values.data());
    std::vector<uint8_t> bytes(static_cast<size_t>(entries * twiddleEntryBytes(precisionLevel)));
    packTwiddleEntries(values.data(), offsets.entryCount, precisionLevel, bytes.data());
    return bytes;
}

std::vector<uint8_t> deviceTable(cl_command_queue queue, cl_mem buffer) {
    size_t bytes = 0;
    clGetMemObjectInfo(buffer, CL_MEM_SIZE, sizeof(bytes), &bytes, nullptr);
    std::vector<uint8_t> out(bytes);
    clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, bytes, out.data(), 0, nullptr, nullptr);
    return out;
}

TEST_F(MultiKernelOptions, TwiddleTablesAreSharedOnlyWhereEqual) {
    const MultiKernelCase cases[] = {
        {{2, {128, 8192}, 1, S}, 16384, 1, 2, 1, 1, false},
        {{1, {8192}, 1, D}, 2048, 0, 3, 1, 1, false},
        {{3, {64, 8192, 128}, 1, S}, 16384, 1, 2, 1, -1, false},
    };
    for (const MultiKernelCase& mk : cases) {
        DeviceBuffer buffer;
        ASSERT_TRUE(buffer.create(context, systemElements(mk.system) * storedComplexBytes(mk.system.storage),
                                  mk.system.storage));
        TransformConfig c = baseConfig(mk.system, &device, &context, &buffer);
        applyCase(mk, c);
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess) << describe(mk);
        int borrowed = 0;
        for (const DirectionPlan* plan : {app.inversePlan, app.forwardPlan}) {
            for (uint64_t a = 0; a < mk.system.dims; a++) {
                for (uint64_t u = 0; u < plan->uploadCount[a]; u++) {
                    const AxisUpload& upload = plan->uploads[a][u];
                    ASSERT_NE(upload.twiddleBuffer, nullptr);
                    borrowed += upload.twiddleBufferBorrowed != 0;
                    EXPECT_TRUE(deviceTable(queue, upload.twiddleBuffer) ==
                                expectedTable(upload.state, static_cast<int>(upload.state.precisionLevel)))
                        << describe(mk) << " axis " << a << " upload " << u;
                }
            }
        }
        EXPECT_GT(borrowed, 0) << describe(mk) << ": the forward plan takes the inverse plan's equal tables";
        destroyTransformApp(&app);
    }
}

}  // namespace
